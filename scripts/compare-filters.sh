#!/usr/bin/env bash
# Runs two jobfilter binaries on the same jobs (argument vector, environment, PPD, input) and
# compares what each sends to the printer, what it says on standard error and its exit status.
# Used before a change of the filter's structure lands: the output must stay byte for byte.
#
#   scripts/compare-filters.sh OLD_BINARY NEW_BINARY
#
# Prints one line per job and exits non-zero when any job differs.
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: $0 OLD_BINARY NEW_BINARY" >&2
  exit 2
fi
OLD=$(realpath "$1")
NEW=$(realpath "$2")
ROOT=$(cd "$(dirname "$0")/.." && pwd)
DATA=$ROOT/tests/filter/data
WORK=$(mktemp -d /tmp/zt-compare-XXXXXX)
trap 'rm -rf "$WORK"' EXIT

# The sample job's options, one line each, joined as CUPS passes them.
SAMPLE=$(grep -v '^#' "$ROOT/samples/sample-options.txt" | tr '\n' ' ')
P=com.zentro.print.printsettings
# The sample's three tickets one by one, and variants of them.
ticket() { grep -v '^#' "$ROOT/samples/sample-options.txt" | grep -E "$1" | tr '\n' ' '; }
ACCT=$(ticket 'JBA')
HOLD=$(ticket 'Secure|PrintType|DocumentName')
WMARK=$(ticket 'vtz')
WMARK_FIRST=${WMARK/WMARKOnlyFirstTicket=0/WMARKOnlyFirstTicket=1}
HOLD_OPEN=${HOLD/PrintType=5/PrintType=1}

# A two-page job with feature settings in its setup, as the decomposition mode reads them.
cat >"$WORK/features.ps" <<'PS'
%!PS-Adobe-3.0
%%Pages: 2
%%EndComments
%%BeginSetup
%%BeginFeature: *ZTColorMode Grayscale
%%EndFeature
%%BeginFeature: *ZTTonerSaver On
%%EndFeature
%%EndSetup
%%Page: 1 1
/Helvetica findfont 20 scalefont setfont 72 720 moveto (one) show showpage
%%Page: 2 2
72 720 moveto (two) show showpage
%%EOF
PS
printf 'not PostScript at all\n' >"$WORK/text.ps"
: >"$WORK/empty.ps"

# name|PPD (empty for none)|options|input file|argument 6 (empty: the job on standard input)
CASES=(
  "plain-5000|$ROOT/ppd/zentro-cp5000.ppd||$ROOT/samples/sample-job.ps|"
  "plain-7000|$ROOT/ppd/zentro-cp7000.ppd||$ROOT/samples/sample-job.ps|"
  "sample-5000|$ROOT/ppd/zentro-cp5000.ppd|$SAMPLE|$ROOT/samples/sample-job.ps|"
  "sample-7000|$ROOT/ppd/zentro-cp7000.ppd|$SAMPLE|$ROOT/samples/sample-job.ps|"
  "sample-file-7000|$ROOT/ppd/zentro-cp7000.ppd|$SAMPLE||$ROOT/samples/sample-job.ps"
  "acct-5000|$ROOT/ppd/zentro-cp5000.ppd|$ACCT number-up=4|$ROOT/samples/sample-job.ps|"
  "hold-7000|$ROOT/ppd/zentro-cp7000.ppd|$HOLD|$ROOT/samples/sample-job.ps|"
  "wmark-5000|$ROOT/ppd/zentro-cp5000.ppd|$WMARK_FIRST|$ROOT/samples/sample-job.ps|"
  "wmark-ppd-7000|$ROOT/ppd/zentro-cp7000.ppd|ZTWatermark=Draft|$ROOT/samples/sample-job.ps|"
  "wmark-custom-5000|$ROOT/ppd/zentro-cp5000.ppd|ZTWatermark=Custom.Secret|$WORK/features.ps|"
  "features-5000|$ROOT/ppd/zentro-cp5000.ppd|ZTColorMode=Grayscale|$WORK/features.ps|"
  "nup-7000|$ROOT/ppd/zentro-cp7000.ppd|number-up=2 $ACCT|$WORK/features.ps|"
  "no-ppd|||$ROOT/samples/sample-job.ps|"
  "no-ppd-tickets||$SAMPLE|$ROOT/samples/sample-job.ps|"
  "decomp|$DATA/decomp.ppd|ZTColorMode=Grayscale|$WORK/features.ps|"
  "decomp-tickets|$DATA/decomp.ppd|$SAMPLE|$WORK/features.ps|"
  "decomp-golden|$DATA/golden-decomp.ppd||$DATA/golden-decomp.ps|"
  "decomp-prefix|$DATA/decomp-prefix.ppd|$HOLD|$WORK/features.ps|"
  "decomp-bpp1|$DATA/decomp-bpp1.ppd||$WORK/features.ps|"
  "decomp-bpp8-wmark|$DATA/decomp-bpp8.ppd|$WMARK|$WORK/features.ps|"
  "encoding|$DATA/encoding_base.ppd|$SAMPLE|$ROOT/samples/sample-job.ps|"
  "utf8|$DATA/utf8.ppd|$HOLD $ACCT|$ROOT/samples/sample-job.ps|"
  "hold-password|$DATA/hold-password-required.ppd|$HOLD|$ROOT/samples/sample-job.ps|"
  "hold-tiny|$DATA/hold-tiny-limits.ppd|$SAMPLE|$ROOT/samples/sample-job.ps|"
  "ticket-limits|$DATA/ticket-limits.ppd|$SAMPLE|$ROOT/samples/sample-job.ps|"
  "wm-showpage|$DATA/wm-showpage.ppd|$WMARK|$DATA/wm-showpage.ps|"
  "wm-endpage|$DATA/plain.ppd|$WMARK|$DATA/wm-pm-endp.ps|"
  "wm-pgsave|$DATA/plain.ppd|$WMARK|$DATA/wm-pgsave-ep.ps|"
  "job-ep|$DATA/plain.ppd|$ACCT|$DATA/job-ep.ps|"
  "text-input|$ROOT/ppd/zentro-cp5000.ppd|$ACCT|$WORK/text.ps|"
  "empty-input|$ROOT/ppd/zentro-cp5000.ppd|$HOLD|$WORK/empty.ps|"
  "refuse-quote|$ROOT/ppd/zentro-cp5000.ppd|a='unclosed|$ROOT/samples/sample-job.ps|"
  "refuse-collection|$ROOT/ppd/zentro-cp5000.ppd|a={b=c} $HOLD|$ROOT/samples/sample-job.ps|"
  "refuse-case|$ROOT/ppd/zentro-cp5000.ppd|$P.printtypepassword=S2YERQ== $HOLD|$ROOT/samples/sample-job.ps|"
  "hold-open|$ROOT/ppd/zentro-cp5000.ppd|$HOLD_OPEN|$WORK/features.ps|"
  "refuse-hold-pin|$ROOT/ppd/zentro-cp7000.ppd|${HOLD/PrintTypePassword=S2YERQ==/PrintTypePassword=}|$WORK/features.ps|"
  "missing-file|$ROOT/ppd/zentro-cp5000.ppd|$ACCT||$WORK/does-not-exist.ps"
)

run() {  # binary out-prefix ppd options input file6
  local bin=$1 out=$2 ppd=$3 options=$4 input=$5 file=$6
  local -a args=(1 alice "Quarterly report" 1 "$options")
  [ -n "$file" ] && args+=("$file")
  [ -z "$input" ] && input=/dev/null
  (
    cd "$WORK" || exit 99
    if [ -n "$ppd" ]; then export PPD=$ppd; else unset PPD; fi
    exec "$bin" "${args[@]}" <"$input" >"$out.out" 2>"$out.err"
  )
  echo $? >"$out.rc"
}

failed=0
count=0
for c in "${CASES[@]}"; do
  IFS='|' read -r name ppd options input file <<<"$c"
  run "$OLD" "$WORK/old" "$ppd" "$options" "$input" "$file"
  run "$NEW" "$WORK/new" "$ppd" "$options" "$input" "$file"
  count=$((count + 1))
  status=same
  for part in out err rc; do
    if ! cmp -s "$WORK/old.$part" "$WORK/new.$part"; then
      status="DIFFERS ($part)"
      failed=1
      diff <(od -c "$WORK/old.$part") <(od -c "$WORK/new.$part") | head -20
      break
    fi
  done
  printf '%-20s rc=%s out=%7d bytes pages=%s  %s\n' "$name" "$(cat "$WORK/old.rc")" \
    "$(wc -c <"$WORK/old.out")" "$(grep -c '^PAGE:' "$WORK/old.err")" "$status"
done
# The wrong argument count, once each way.
for argv in "1 u t" "1 u t 1 o f extra"; do
  # shellcheck disable=SC2086
  "$OLD" $argv >"$WORK/old.out" 2>"$WORK/old.err" </dev/null; echo $? >"$WORK/old.rc"
  # shellcheck disable=SC2086
  "$NEW" $argv >"$WORK/new.out" 2>"$WORK/new.err" </dev/null; echo $? >"$WORK/new.rc"
  count=$((count + 1))
  if cmp -s "$WORK/old.err" "$WORK/new.err" && cmp -s "$WORK/old.rc" "$WORK/new.rc" &&
     cmp -s "$WORK/old.out" "$WORK/new.out"; then
    printf '%-20s same\n' "argc-$(wc -w <<<"$argv")"
  else
    printf '%-20s DIFFERS\n' "argc-$(wc -w <<<"$argv")"
    failed=1
  fi
done
echo "$count jobs compared: $([ $failed -eq 0 ] && echo 'all the same' || echo 'some differ')"
exit $failed
