// Rendering of command rows: control symbols, conditions, section writing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "FilterState.h"
#include "FilterStreams.h"

int IntCampareFunc(const void* left, const void* right) {
  if (left == nullptr || right == nullptr) return 0;
  return *static_cast<const int*>(left) == *static_cast<const int*>(right) ? 1 : 0;
}

// Not a plain negation of IntCampareFunc: with a null operand both return 0, so the condition
// fails either way.
int IntNoEqualCampareFunc(const void* left, const void* right) {
  if (left == nullptr || right == nullptr) return 0;
  return *static_cast<const int*>(left) != *static_cast<const int*>(right) ? 1 : 0;
}

int StrNoNULLCampareFunc(const void* left, const void* /*right*/) {
  return left != nullptr && *static_cast<const char*>(left) != '\0' ? 1 : 0;
}

// Null counts as empty, so this is always the opposite of StrNoNULLCampareFunc.
int StrNULLCampareFunc(const void* left, const void* /*right*/) {
  return left == nullptr || *static_cast<const char*>(left) == '\0' ? 1 : 0;
}

// Only the letter after the percent sign is compared, so widths or flags such as %5d are not
// recognised as %d.
static const CtrlSymRow* FindCtrlSym(const char* at) {
  if (at[0] != '%' || at[1] == '\0') return nullptr;
  for (const CtrlSymRow& row : ctrlSymTalbe) {
    if (at[1] == row.symbol[1]) return &row;
  }
  return nullptr;
}

// A percent sign that starts no known symbol is skipped and stays in the command as literal text.
const char* GetNextCtrlSym(const char* text) {
  if (text == nullptr) return nullptr;
  for (const char* p = strchr(text, '%'); p != nullptr; p = strchr(p + 1, '%')) {
    if (FindCtrlSym(p) != nullptr) return p;
  }
  return nullptr;
}

// Returns the length without the terminator. 0 means nothing was rendered, whatever the cause, and
// BuildPrintComand stops there.
int getCtrlSym(const char* symbol, const void* value, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return 0;
  out[0] = '\0';
  if (symbol == nullptr || value == nullptr) return 0;
  const CtrlSymRow* row = FindCtrlSym(symbol);
  if (row == nullptr) return 0;
  int len = 0;
  switch (row->kind) {
    case CtrlSym_Char:
      if (outSize >= 2) {
        out[0] = *static_cast<const char*>(value);
        out[1] = '\0';
        len = out[0] != '\0' ? 1 : 0;
      }
      break;
    case CtrlSym_String: {
      const char* text = static_cast<const char*>(value);
      len = static_cast<int>(strnlen(text, static_cast<size_t>(outSize) - 1));
      memcpy(out, text, static_cast<size_t>(len));
      out[len] = '\0';
      break;
    }
    case CtrlSym_Dec:
      len = snprintf(out, static_cast<size_t>(outSize), "%d", *static_cast<const int*>(value));
      // snprintf returns the length it wanted: 12345 with outSize 4 returns 5 but stores 123, so
      // the length becomes 3.
      if (len >= outSize) len = outSize - 1;
      if (len < 0) len = 0;
      break;
  }
  return len;
}

namespace {

// Appends to a fixed text area; remembers when something did not fit.
struct BoundedText {
  char* text;
  int size;
  int len = 0;
  bool cut = false;

  void append(const char* piece, size_t n) {
    // Relies on len staying at most size - 1, which keeps one byte free for the terminator.
    const size_t room = static_cast<size_t>(size - 1 - len);
    if (n > room) {
      n = room;
      cut = true;
    }
    memcpy(text + len, piece, n);
    len += static_cast<int>(n);
    text[len] = '\0';
  }

  // A cut command keeps its line structure: its last byte becomes a line feed.
  void endCutLine() {
    if (cut && len > 0) text[len - 1] = CTRLSym_LF;
  }
};

}  // namespace

void BuildPrintComand(const FilterStreams& streams, const JobRecords& records, const char* format,
                      const CmdParaList* params, char* out, bool hideValuesInLog) {
  if (out == nullptr) return;
  out[0] = '\0';
  if (format == nullptr) return;
  LogLine(streams, "LOG:BuildPrintComand  inCommandFormat = %s", format);

  char work[kPrintCommandSize];
  BoundedText workText{work, kPrintCommandSize};
  workText.append(format, strlen(format));

  // The command as its literal pieces and rendered values, in order; `text` marks a "%s" value.
  struct Piece {
    std::string bytes;
    bool text;
  };
  std::vector<Piece> pieces;
  char value[kPrintCommandSize] = {};
  const char* pos = work;
  int index = 0;
  while (*pos != '\0') {
    const char* sym = GetNextCtrlSym(pos);
    if (sym == nullptr) {
      pieces.push_back({pos, false});
      break;
    }
    const void* param = (params != nullptr && params->params != nullptr && index < params->count)
                            ? params->params[index].In(records)
                            : nullptr;
    const int valueLen = getCtrlSym(sym, param, value, kPrintCommandSize);
    if (valueLen == 0) break;  // stop short: keep what was completed before this literal piece
    pieces.push_back({std::string(pos, static_cast<size_t>(sym - pos)), false});
    pieces.push_back({std::string(value, static_cast<size_t>(valueLen)), FindCtrlSym(sym)->kind == CtrlSym_String});
    pos = sym + 2;
    ++index;
  }

  // A command that would not fit gives up the end of its text values, the last value first, so
  // that its closing quote and line feed stay.
  size_t total = 0;
  for (const Piece& piece : pieces) total += piece.bytes.size();
  size_t over = total > kPrintCommandSize - 1 ? total - (kPrintCommandSize - 1) : 0;
  for (auto it = pieces.rbegin(); over > 0 && it != pieces.rend(); ++it) {
    if (!it->text) continue;
    const size_t cut = std::min(over, it->bytes.size());
    it->bytes.resize(it->bytes.size() - cut);
    over -= cut;
  }

  BoundedText result{out, kPrintCommandSize};
  result.cut = workText.cut;
  // What the log shows of a command whose values are hidden.
  char shownText[kPrintCommandSize] = {};
  BoundedText shown{shownText, kPrintCommandSize};
  for (const Piece& piece : pieces) {
    result.append(piece.bytes.data(), piece.bytes.size());
    if (piece.text) {
      shown.append(kHiddenLogText, strlen(kHiddenLogText));
    } else {
      shown.append(piece.bytes.data(), piece.bytes.size());
    }
  }
  // Only a format longer than a command is cut here.
  result.endCutLine();

  LogLine(streams, "LOG:BuildPrintComand  outPrintCommand = %s", hideValuesInLog ? shownText : out);
}

int ConditionCompare(const JobRecords& records, const ComparationList* conditions) {
  if (conditions == nullptr || conditions->items == nullptr) return 1;
  for (int i = 0; i < conditions->count; ++i) {
    const ComparationItem& item = conditions->items[i];
    if (item.compare == nullptr || item.compare(item.left.In(records), item.right) != 1) return 0;
  }
  return 1;
}

void OutputCommandSection(const FilterStreams& streams, const JobRecords& records, const PrtFmtRow* rows,
                          int count) {
  if (rows == nullptr) return;
  char command[kPrintCommandSize];
  for (int i = 0; i < count; ++i) {
    if (rows[i].conditions != nullptr && ConditionCompare(records, rows[i].conditions) != 1) continue;
    BuildPrintComand(streams, records, rows[i].format, rows[i].params, command, rows[i].hideValuesInLog);
    fputs(command, streams.printer);
  }
}

void outputXPJLCommandFromArray(const FilterStreams& streams, const char* const* names, const int* values) {
  if (names == nullptr || values == nullptr) return;
  char line[kJobAttrCommandSize];
  for (int i = 0; names[i] != nullptr; ++i) {
    const int full = snprintf(line, sizeof line, "@PJL SET JOBATTR=\"@%s=%d\"\n", names[i], values[i]);
    BoundedText text{line, kJobAttrCommandSize, static_cast<int>(strlen(line)), full >= kJobAttrCommandSize};
    text.endCutLine();
    fputs(line, streams.printer);
  }
}
