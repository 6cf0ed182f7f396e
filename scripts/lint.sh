#!/usr/bin/env bash
# The habits of the tree, checked in one run (CI runs it before the tests; .ci/run):
#   - clang-format on the C and C++ lines changed since the base commit (the parent of the commit
#     that added this script; LINT_BASE=COMMIT names another), uncommitted changes included;
#   - clang-tidy with .clang-tidy's checks on every translation unit of the build's
#     compile_commands.json (build-lint/, configured here; nothing is compiled);
#   - shellcheck on the shell scripts; flake8 (.flake8) on the Python files.
# Every tool comes from scripts/setup.sh. Exit status 1 when any check finds something.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1

JOBS=${JOBS:-$(nproc)}
failed=()

base=${LINT_BASE:-}
if [ -z "$base" ]; then
  added=$(git log --diff-filter=A --format=%H -- scripts/lint.sh | tail -n 1)
  base=${added:+$added^}
  base=${base:-HEAD}
fi
if ! git rev-parse -q --verify "$base^{commit}" >/dev/null; then
  echo "lint: the base commit $base is not in this clone (clone the whole history)" >&2
  exit 1
fi

echo "== clang-format: lines changed since $(git rev-parse --short "$base") =="
format=$(git diff -U0 --no-color -M "$base" -- '*.c' '*.cpp' '*.h' | clang-format-diff-14 -p1)
if [ -n "$format" ]; then
  echo "$format"
  echo "lint: format these lines (git clang-format $base)" >&2
  failed+=(clang-format)
fi

echo "== clang-tidy =="
cmake -S . -B build-lint -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
# Each source once (the framework is compiled into every plug-in), the build's own files left out.
mapfile -t sources < <(python3 -c '
import json, os
seen = []
for entry in json.load(open("build-lint/compile_commands.json")):
    path = os.path.relpath(entry["file"])
    if not path.startswith("build") and path not in seen:
        seen.append(path)
print("\n".join(seen))')
tidy=$(printf '%s\n' "${sources[@]}" | xargs -P "$JOBS" -n 4 clang-tidy-14 -p build-lint --quiet 2>/dev/null)
if grep -q -E 'warning:|error:' <<<"$tidy"; then
  echo "$tidy"
  failed+=(clang-tidy)
fi

echo "== shellcheck =="
mapfile -t scripts < <(git ls-files '*.sh' .ci/run)
shellcheck -x "${scripts[@]}" || failed+=(shellcheck)

echo "== flake8 =="
mapfile -t python < <(git ls-files '*.py')
flake8 "${python[@]}" || failed+=(flake8)

if [ ${#failed[@]} -gt 0 ]; then
  echo "lint: FAILED: ${failed[*]}" >&2
  exit 1
fi
echo "lint: all checks passed"
