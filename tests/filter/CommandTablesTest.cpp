// The PJL command engine: control symbols, the builder's stop-short and cut rules, conditions, the
// fixed sections and the derived texts.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "CommandTables.h"
#include "FilterState.h"
#include "FilterTestSupport.h"
#include "JobFilter.h"
#include "PrinterEncoding.h"

using namespace zt::test;

namespace {

ZT_PRINT_CASES_BY_LABEL

// One parameter value of a test command.
struct Value {
  // Selects which of the three members below holds the value; the others keep their defaults.
  enum Kind { kText, kByte, kInt } kind;
  std::string text;
  char byte = 0;
  int number = 0;
};
Value Text(std::string s) { return {Value::kText, std::move(s)}; }
Value Byte(char c) { return {Value::kByte, "", c}; }
// Aggregate initialisation follows the member order, so the empty text and the zero byte only fill
// the places in front of number.
Value Int(int i) { return {Value::kInt, "", 0, i}; }

struct BuildCase {
  const char* label;
  std::string format;
  std::vector<Value> values;
  std::string expected;
};

// Renders format through BuildPrintComand and returns the text up to its terminator. The values
// are taken by copy, so the operands can point straight into them for the whole call; withList =
// false passes a null list instead of an empty one.
std::string Build(const std::string& format, std::vector<Value> values, bool withList = true) {
  std::vector<RowOperand> pointers;
  // By reference, because a pointer into a loop copy would dangle before the builder reads it.
  for (Value& v : values) {
    // The operand carries no type of its own: the symbol in the format decides how the pointer is
    // read, so a case must pair %s with Text, %c with Byte and %d with Int.
    pointers.push_back({v.kind == Value::kText   ? static_cast<const void*>(v.text.c_str())
                        : v.kind == Value::kByte ? static_cast<const void*>(&v.byte)
                                                 : static_cast<const void*>(&v.number)});
  }
  const CmdParaList list = {static_cast<int>(pointers.size()), pointers.data()};
  char out[kPrintCommandSize];
  // Filling the buffer with a non-zero byte makes the terminator check below meaningful: a zero
  // found there was written by the builder and was not left over on the stack.
  memset(out, 'Z', sizeof out);
  static const JobRecords noRecords = {};
  BuildPrintComand(FilterStreams{}, noRecords, format.c_str(), withList ? &list : nullptr, out);
  EXPECT_NE(memchr(out, '\0', sizeof out), nullptr);
  return out;
}

class CommandBuilder : public testing::TestWithParam<BuildCase> {};

TEST_P(CommandBuilder, RendersFormat) {
  const BuildCase& c = GetParam();
  EXPECT_TRUE(SameBytes(c.expected, Build(c.format, c.values)));
}

// The expected lengths follow from 1023 text bytes plus the terminator. In ValueOverflows the
// fixed text takes 17 + 1 + 6 bytes before the value and 2 after it, which leaves 1023 - 26 = 997
// for the value. In LastValueCutFirst, 6 fixed bytes and 1000 a's leave 17 b's; in BothValuesCut
// the b's are all gone and the a's shrink to 1023 - 6 = 1017. An empty first value suppresses the
// whole command, while an empty later one keeps the text up to the end of the value before it.
INSTANTIATE_TEST_SUITE_P(
    Formats, CommandBuilder,
    testing::Values(
        BuildCase{"Text", "@PJL COMMENT DATE=%s\n", {Text("06/11/2024")}, "@PJL COMMENT DATE=06/11/2024\n"},
        BuildCase{"EmptyOnlyValueWritesNothing", "@PJL COMMENT DATE=%s\n", {Text("")}, ""},
        BuildCase{
            "SecondValueEmptyStopsAfterFirst", "@PJL A=%s B=%s\n", {Text("one"), Text("")}, "@PJL A=one"},
        BuildCase{"PercentPercentS", "%%s", {Text("v")}, "%v"},
        BuildCase{"OtherPercentsAreText", "100% %q %", {}, "100% %q %"},
        BuildCase{
            "Bytes", "%c%c-12345X@PJL EOJ%c", {Byte(27), Byte('%'), Byte('\n')}, "\x1b%-12345X@PJL EOJ\n"},
        BuildCase{"QuotedValue",
                  "@PJL SET USERNAME=%c%s%c%c",
                  {Byte('"'), Text("bob"), Byte('"'), Byte('\n')},
                  "@PJL SET USERNAME=\"bob\"\n"},
        BuildCase{"Decimal", "N=%d;M=%d", {Int(42), Int(-7)}, "N=42;M=-7"},
        BuildCase{"NulByteCountsAsEmpty", "A%cB", {Byte('\0')}, ""},
        // a placeholder without a value in the list stops like an empty one
        BuildCase{"MorePlaceholdersThanValues", "A%sB%sC", {Text("x")}, "Ax"},
        // the value is cut, not the line: its closing quote and the line feed stay
        BuildCase{"ValueOverflows",
                  "@PJL SET JOBATTR=%c@JOAU=%s%c%c",
                  {Byte('"'), Text(std::string(1100, 'a')), Byte('"'), Byte('\n')},
                  "@PJL SET JOBATTR=\"@JOAU=" + std::string(1023 - 26, 'a') + "\"\n"},
        // the last value gives up its bytes first, then the one before it
        BuildCase{"LastValueCutFirst",
                  "A=%s B=%s\n",
                  {Text(std::string(1000, 'a')), Text(std::string(100, 'b'))},
                  "A=" + std::string(1000, 'a') + " B=" + std::string(17, 'b') + "\n"},
        BuildCase{"BothValuesCut",
                  "A=%s B=%s\n",
                  {Text(std::string(1100, 'a')), Text(std::string(50, 'b'))},
                  "A=" + std::string(1017, 'a') + " B=\n"},
        BuildCase{"FormatOverflows", std::string(1500, 'f') + "\n", {}, std::string(1022, 'f') + "\n"},
        BuildCase{"FitsExactly", "%s", {Text(std::string(1023, 'b'))}, std::string(1023, 'b')}),
    CaseName<BuildCase>);

TEST(CommandBuilder, FormatWithoutSymbolsNeedsNoList) {
  EXPECT_EQ(Build("@PJL ENTER LANGUAGE=POSTSCRIPT\n", {}, false), "@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  // A null list acts like a list that is too short: the first placeholder has no value, so not
  // even the text in front of it is written.
  EXPECT_EQ(Build("@PJL A=%s\n", {}, false), "");
}

// A percent sign starts a symbol only together with a known letter after it. In "%%s" the first
// sign is followed by another sign, so the search goes on and finds the symbol at offset 1; in
// "%q%c" it skips the unknown pair and stops at 2.
TEST(ControlSymbols, FoundAndRendered) {
  struct Find {
    const char* text;
    int offset;  // -1: none
  };
  for (const Find& f : {Find{"abc", -1}, Find{"%", -1}, Find{"abc%", -1}, Find{"%%s", 1}, Find{"a%db", 1},
                        Find{"%q%c", 2}, Find{"%s%d", 0}}) {
    const char* hit = GetNextCtrlSym(f.text);
    EXPECT_EQ(hit == nullptr ? -1 : static_cast<int>(hit - f.text), f.offset) << f.text;
  }
  char out[kPrintCommandSize];
  const int number = 12345;
  // The result is the number of bytes written without the terminator, so "12345" gives 5.
  EXPECT_EQ(getCtrlSym("%d", &number, out), 5);
  EXPECT_STREQ(out, "12345");
  EXPECT_EQ(getCtrlSym("%s", "hello", out), 5);
  EXPECT_STREQ(out, "hello");
  // An unknown symbol renders nothing and reports 0 bytes.
  EXPECT_EQ(getCtrlSym("%x", "hello", out), 0);
  // The area size includes the terminator: 3 bytes hold "he" and the zero.
  EXPECT_EQ(getCtrlSym("%s", "hello", out, 3), 2);  // cut to the given area
  EXPECT_STREQ(out, "he");
}

// These functions answer 1 when their condition holds and 0 when it does not, so equal integers
// give 1, the reverse of the strcmp convention. For the two string tests a null pointer counts as
// empty, just like "".
TEST(Conditions, ComparisonFunctions) {
  const int one = 1, two = 2;
  EXPECT_EQ(IntCampareFunc(&one, &one), 1);
  EXPECT_EQ(IntCampareFunc(&one, &two), 0);
  EXPECT_EQ(IntNoEqualCampareFunc(&one, &two), 1);
  EXPECT_EQ(IntNoEqualCampareFunc(&two, &two), 0);
  EXPECT_EQ(StrNoNULLCampareFunc("x", OptionNULLStr), 1);
  EXPECT_EQ(StrNoNULLCampareFunc("", OptionNULLStr), 0);
  EXPECT_EQ(StrNoNULLCampareFunc(nullptr, OptionNULLStr), 0);
  EXPECT_EQ(StrNULLCampareFunc("", OptionNULLStr), 1);
  EXPECT_EQ(StrNULLCampareFunc(nullptr, OptionNULLStr), 1);
  EXPECT_EQ(StrNULLCampareFunc("x", OptionNULLStr), 0);
}

// Counts calls across both functions below, which receive only the two operands and so have no
// other place to keep a count. It has to be reset before each case.
int gEvaluated = 0;
int CountingTrue(const void*, const void*) { return ++gEvaluated, 1; }
int CountingFalse(const void*, const void*) { return ++gEvaluated, 0; }

// The call count shows the short circuit, which the result alone cannot: with false, true, true
// the result is 0 after one call, and with true, false, true after two. An empty list holds
// without a call.
TEST(Conditions, AllMustHoldAndEvaluationStopsAtFirstFailure) {
  struct Case {
    std::vector<CampareFunc> items;
    int result;
    int evaluated;
  };
  const Case cases[] = {
      {{}, 1, 0},
      {{CountingTrue, CountingTrue}, 1, 2},
      {{CountingFalse, CountingTrue, CountingTrue}, 0, 1},
      {{CountingTrue, CountingFalse, CountingTrue}, 0, 2},
  };
  for (const Case& c : cases) {
    std::vector<ComparationItem> items;
    for (CampareFunc f : c.items) items.push_back({{}, nullptr, f});
    // The list only points into the vector, so it is built after the last push_back, which could
    // have moved the items.
    const ComparationList list = {static_cast<int>(items.size()), items.data()};
    gEvaluated = 0;
    EXPECT_EQ(ConditionCompare(JobRecords{}, &list), c.result);
    EXPECT_EQ(gEvaluated, c.evaluated);
  }
  // A null list means no conditions and therefore holds.
  EXPECT_EQ(ConditionCompare(JobRecords{}, nullptr), 1);
}

// Captures what a writer sends to the printer.
template <typename Write>
std::string Printed(Write write) {
  CapturedStreams streams;
  write(streams);
  return streams.printed();
}

TEST(FixedSections, WriteTheirLines) {
  ClearSignals();
  EXPECT_TRUE(SameBytes("\x1b%-12345X@PJL COMMENT ===from OS X===\n", Printed(OutputXPJLStartCommand)));
  EXPECT_TRUE(SameBytes("@PJL ENTER LANGUAGE=POSTSCRIPT\n", Printed(OutputEnterPSXPJLCommand)));
  EXPECT_TRUE(SameBytes("\x1b%-12345X@PJL EOJ\n", Printed(OutputXPJLEOJCommand)));

  // make_unique value-initialises the records, so the encoding name starts out empty, which the
  // first check relies on.
  auto records = std::make_unique<JobRecords>();
  EXPECT_EQ(Printed([&](const FilterStreams& s) { OutputPrtEncodingCommand(s, *records); }),
            "");  // no encoding name: no command
  strcpy(records->PrtLanguageEncoding, "UTF8");
  EXPECT_TRUE(SameBytes("@PJL SET STRINGCODESET=\"UTF8\"\n",
                        Printed([&](const FilterStreams& s) { OutputPrtEncodingCommand(s, *records); })));
}

TEST(FixedSections, JobAttributesFromArray) {
  // The null entry ends the names, and values are matched to them by index, so there must be a
  // value for each name. A value of 0 is written like any other.
  const char* const names[] = {"TCPR", "GCPR", "ICPR", nullptr};
  const int values[] = {3, 0, 1};
  EXPECT_TRUE(
      SameBytes("@PJL SET JOBATTR=\"@TCPR=3\"\n@PJL SET JOBATTR=\"@GCPR=0\"\n@PJL SET JOBATTR=\"@ICPR=1\"\n",
                Printed([&](const FilterStreams& s) { outputXPJLCommandFromArray(s, names, values); })));

  // a line that would not fit its 100 bytes is cut and keeps its line feed
  const std::string longName(120, 'N');
  const char* const longNames[] = {longName.c_str(), nullptr};
  // The line has room for 99 bytes and a terminator. The 19 bytes up to the @ and the line feed
  // take 20, leaving 79 for the name; the equals sign, the value and the closing quote are lost.
  EXPECT_TRUE(
      SameBytes("@PJL SET JOBATTR=\"@" + std::string(99 - 20, 'N') + "\n",
                Printed([&](const FilterStreams& s) { outputXPJLCommandFromArray(s, longNames, values); })));
}

// The two conditional rows test the same text with opposite functions, so only the condition can
// make the difference. The third row shows that output goes on after a skipped row.
TEST(FixedSections, RowsWhoseConditionsFailAreSkipped) {
  static const char holds[] = "yes";
  static const ComparationItem itemHolds[] = {{{holds}, OptionNULLStr, StrNoNULLCampareFunc}};
  static const ComparationItem itemFails[] = {{{holds}, OptionNULLStr, StrNULLCampareFunc}};
  static const ComparationList listHolds = {1, itemHolds};
  static const ComparationList listFails = {1, itemFails};
  static const PrtFmtRow rows[] = {
      {"first\n", nullptr, &listHolds},
      {"second\n", nullptr, &listFails},
      {"third\n", nullptr, nullptr},
  };
  // The rows have static storage, which lets a lambda without captures use them. The 3 is the row
  // count and must follow the table.
  EXPECT_EQ(Printed([](const FilterStreams& s) { OutputCommandSection(s, JobRecords{}, rows, 3); }),
            "first\nthird\n");
}

// A row naming a field of the records reads it in the records it is given, as a value and as a
// condition.
TEST(FixedSections, RowsReadTheRecordsTheyAreGiven) {
  // The table is a compile-time constant, made before any records exist, so it can only name the
  // field and not hold its address.
  static constexpr RowOperand params[] = {ZT_RECORD_FIELD(NUp), {&CTRLSym_LF}};
  static constexpr CmdParaList list = {2, params};
  static constexpr ComparationItem items[] = {
      {ZT_RECORD_FIELD(hold.PrintTypeUserName), OptionNULLStr, StrNoNULLCampareFunc}};
  static constexpr ComparationList conditions = {1, items};
  static constexpr PrtFmtRow rows[] = {{"NUP=%s%c", &list, &conditions}};
  auto first = std::make_unique<JobRecords>();
  // A second set with other values shows that nothing of the first is kept between calls: the same
  // rows give NUP=1 and then NUP=N4.
  auto second = std::make_unique<JobRecords>();
  strcpy(first->NUp, "1");
  strcpy(second->NUp, "N4");
  strcpy(second->hold.PrintTypeUserName, "alice");
  EXPECT_EQ(Printed([&](const FilterStreams& s) { OutputCommandSection(s, *first, rows, 1); }),
            "");  // no user name: no line
  strcpy(first->hold.PrintTypeUserName, "bob");
  EXPECT_EQ(Printed([&](const FilterStreams& s) { OutputCommandSection(s, *first, rows, 1); }), "NUP=1\n");
  EXPECT_EQ(Printed([&](const FilterStreams& s) { OutputCommandSection(s, *second, rows, 1); }), "NUP=N4\n");
}

struct DerivedCase {
  const char* label;
  std::string user;
  std::string title;
  std::string accountingName;  // JBADocumentName
  std::string heldName;        // AutoRetrieveDocumentName
  std::string userName;        // JBAAutoRetrieveUserName
};

class DerivedTexts : public testing::TestWithParam<DerivedCase> {};

TEST_P(DerivedTexts, FromUserAndTitle) {
  const DerivedCase& c = GetParam();
  ClearSignals();
  // Without a PPD in the environment the texts depend only on the user and title set below.
  unsetenv("PPD");
  auto records = std::make_unique<JobRecords>();
  // strcpy has no bound, so the texts of a new case must fit their record fields. Both must be in
  // place before the derived texts are made from them.
  strcpy(records->StdUserName, c.user.c_str());
  strcpy(records->StdDocumentName, c.title.c_str());
  InializeDescriptionTable(FilterStreams{}, *records);
  EXPECT_EQ(std::string(records->JBADocumentName), c.accountingName);
  EXPECT_EQ(std::string(records->AutoRetrieveDocumentName), c.heldName);
  EXPECT_EQ(std::string(records->JBAAutoRetrieveUserName), c.userName);
  ClearSignals();
}

// The user name is cut at 32 bytes too: 40 u's give 32. The 36-byte title loses its last 4 bytes
// in the accounting name, while the 12-byte one is still kept whole in both.
INSTANTIATE_TEST_SUITE_P(
    Names, DerivedTexts,
    testing::Values(DerivedCase{"Short", "user1", "Report", "Report", "Report", "user1"},
                    DerivedCase{"EmptyTitle", "user1", "", "", "", "user1"},
                    DerivedCase{"EmptyUser", "", "Report", "Report", "Report", ""},
                    // the accounting name is cut at 32, the held-job name dropped above 12
                    DerivedCase{"LongTitle", "user1", "Quarterly report 2024, final version",
                                "Quarterly report 2024, final ver", "", "user1"},
                    DerivedCase{"TwelveFit", "user1", "Report-2024A", "Report-2024A", "Report-2024A",
                                "user1"},
                    DerivedCase{"LongUser", std::string(40, 'u'), "", "", "", std::string(32, 'u')}),
    CaseName<DerivedCase>);

}  // namespace
