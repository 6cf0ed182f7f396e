// The Printer Application's parts in process: the models read from the sample PPDs, the job
// options that our attributes and the standard ones become, the private values taken out of a
// request, and the filter chain with jobfilter reading its options from a pipe.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "FilterChain.h"
#include "JobOptions.h"
#include "ModelCatalog.h"
#include "PrinterApp.h"
#include "PrivateStore.h"
#include "TestFiles.h"
#include "TestProcesses.h"

namespace zpa {
namespace {

// Besides the catalog tests, the filter chain tests use this folder: RunChain names one of its
// PPDs in the environment of the programs it starts.
const std::string kPpdDir = ZT_TEST_PPD_DIR;

// A gtest ASSERT cannot be used in a function that returns a value, so a failed load is only
// recorded and the caller goes on with whatever the model then holds.
Model LoadSample(const std::string& name) {
  Model model;
  std::string error;
  EXPECT_TRUE(LoadModel(kPpdDir + "/" + name + ".ppd", model, error)) << error;
  return model;
}

// A run of capitals counts as one word whose last capital starts the next if a small letter
// follows: RGBImage becomes rgb-image. Keywords get the prefix zt- even without ZT in front, as
// Duplex shows; choices do not. A choice that starts with a digit gets v- because an IPP keyword
// must begin with a letter. SRGB and sRGB stay distinct as srgb and s-rgb.
TEST(ModelNamesTest, KeywordsAndChoicesBecomeIppNames) {
  struct Row {
    const char* text;
    const char* ipp;
  };
  const Row keywords[] = {
      {"ZTJobType", "zt-job-type"},
      {"ZTRGBImageType", "zt-rgb-image-type"},
      {"ZTColorDensityCyanLow", "zt-color-density-cyan-low"},
      {"Duplex", "zt-duplex"},
  };
  for (const Row& row : keywords) EXPECT_EQ(IppNameForKeyword(row.text), row.ipp) << row.text;
  const Row choices[] = {
      {"PrivateMailbox", "private-mailbox"},
      {"AdobeRGB", "adobe-rgb"},
      {"SRGB", "srgb"},
      {"Screen1", "screen1"},
      {"POP", "pop"},
      {"RelativeC", "relative-c"},
      {"sRGB", "s-rgb"},
      {"3Hole", "v-3-hole"},
  };
  for (const Row& row : choices) EXPECT_EQ(IppKeywordForChoice(row.text), row.ipp) << row.text;
}

// The models are addressed by index, so the order of the result counts, cp5000 before cp7000. A
// further PPD in the sample folder changes the expected size.
TEST(ModelCatalogTest, EachSamplePpdIsAModel) {
  std::vector<std::string> errors;
  const std::vector<Model> models = LoadModels(kPpdDir, errors);
  EXPECT_TRUE(errors.empty());
  // An ASSERT, since reading models[1] from a shorter list would be out of bounds.
  ASSERT_EQ(models.size(), 2u);
  EXPECT_EQ(models[0].driverName, "zentro-cp5000");
  EXPECT_EQ(models[1].driverName, "zentro-cp7000");
  EXPECT_EQ(models[1].makeAndModel, "Zentro CP7000 PS, jobfilter");
  EXPECT_EQ(models[1].pagesPerMinute, 70);
  EXPECT_TRUE(models[1].color);
  EXPECT_EQ(models[1].jobPasswordLength, 12);
  EXPECT_TRUE(models[1].jobAccountId);
  EXPECT_TRUE(models[1].jobAccountingUserId);
  EXPECT_EQ(models[1].media, (std::vector<std::string>{"na_letter_8.5x11in", "iso_a4_210x297mm", "na_legal_8.5x14in"}));
  EXPECT_EQ(models[1].defaultMedia, "na_letter_8.5x11in");
}

// Checks how the shape of a PPD option decides its IPP kind, its default and who may see it.
TEST(ModelCatalogTest, OptionsAreOfferedByKind) {
  const Model model = LoadSample("zentro-cp7000");
  struct Row {
    const char* ippName;
    const char* ppdKeyword;
    ValueKind kind;
    const char* defaultValue;
    size_t choices;
  };
  // Text and secret options list one fixed choice, which is the empty default; other values are
  // sent as custom text. Booleans count two choices and use a lowercase "false", although the PPD
  // side is written True, as in ZTFrameMode=True.
  const Row rows[] = {
      {"zt-job-type", "ZTJobType", ValueKind::kKeyword, "normal", 5},
      {"zt-hold-key", "ZTHoldKey", ValueKind::kSecret, "", 1},
      {"zt-hold-user-name", "ZTHoldUserName", ValueKind::kText, "", 1},
      {"zt-hold-doc-name", "ZTHoldDocName", ValueKind::kText, "", 1},
      {"zt-accounting", "ZTAccounting", ValueKind::kKeyword, "none", 2},
      {"zt-account-group", "ZTAccountGroup", ValueKind::kText, "", 1},
      {"zt-account-password", "ZTAccountPassword", ValueKind::kSecret, "", 1},
      {"zt-color-mode", "ZTColorMode", ValueKind::kKeyword, "color", 2},
      {"zt-color-density-magenta-mid", "ZTColorDensityMagentaMid", ValueKind::kInteger, "0", 7},
      {"zt-toner-saver", "ZTTonerSaver", ValueKind::kBoolean, "false", 2},
      {"zt-frame-mode", "ZTFrameMode", ValueKind::kBoolean, "false", 2},
  };
  for (const Row& row : rows) {
    const VendorOption* option = FindOption(model, row.ippName);
    // Stops the test before the null pointer would be used below.
    ASSERT_NE(option, nullptr) << row.ippName;
    EXPECT_EQ(option->ppdKeyword, row.ppdKeyword);
    EXPECT_EQ(option->kind, row.kind) << row.ippName;
    EXPECT_EQ(option->defaultValue, row.defaultValue) << row.ippName;
    EXPECT_EQ(option->choices.size(), row.choices) << row.ippName;
  }
  // The longest text accepted for the hold key, the same 12 as the model's jobPasswordLength.
  EXPECT_EQ(FindOption(model, "zt-hold-key")->maxText, 12u);
  // Secrets and the account's group are kept from other users; the rest is not.
  for (const VendorOption& option : model.options) {
    // Computed for each option of the model, so the test fails both when one of these three loses
    // its protection and when another option becomes private unexpectedly.
    const bool expected = option.ippName == "zt-hold-key" || option.ippName == "zt-account-password" ||
                          option.ippName == "zt-account-group";
    EXPECT_EQ(option.isPrivate, expected) << option.ippName;
  }
  // The page size is media; an installed option is no job setting.
  EXPECT_EQ(FindOption(model, "zt-page-size"), nullptr);
  EXPECT_EQ(FindOption(model, "zt-hard-disk"), nullptr);
  // PAPPL keeps a driver's vendor attributes in an array of this fixed size, so a model with more
  // options could not offer them all.
  EXPECT_LE(model.options.size(), static_cast<size_t>(PAPPL_MAX_VENDOR));
}

// Both failures give an empty list and one error each. For an unreadable PPD the error names the
// file, so that it can be found in a folder with several.
TEST(ModelCatalogTest, AFolderWithoutModelsOrABadPpdIsReported) {
  zt::test::TempDir dir("zt-pa-models");
  ASSERT_TRUE(zt::test::WriteFile(dir.file("broken.ppd"), "not a PPD\n"));
  std::vector<std::string> errors;
  EXPECT_TRUE(LoadModels(dir.path().string(), errors).empty());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("broken.ppd"), std::string::npos);
  // Emptied so that the count of 1 below belongs to the second call alone.
  errors.clear();
  EXPECT_TRUE(LoadModels(dir.file("missing"), errors).empty());
  EXPECT_EQ(errors.size(), 1u);
}

// Each job yields two option strings: prefilter for the converters, which receive it as a command
// line argument that other processes may read, and filter for jobfilter. Whatever is private may
// appear in the second only.
TEST(JobOptionsTest, AttributesBecomeTheQueuesOptions) {
  const Model model = LoadSample("zentro-cp7000");
  struct Row {
    const char* name;
    std::map<std::string, std::string> values;
    std::map<std::string, std::string> secrets;
    const char* pageSize;
    const char* prefilter;
    const char* filter;
  };
  // PageSize comes first, then the plain values, then the private ones. The maps are sorted by
  // name, so density precedes mode although the row lists mode first. For the document name, Q1
  // "final" gets the prefix Custom., is quoted as a whole for its space, and has a backslash
  // before each inner quote. An account group appears once: the job's "sales" replaces
  // "default-group".
  const Row rows[] = {
      {"nothing", {}, {}, "", "", ""},
      {"features and the page size",
       {{"zt-color-mode", "black"}, {"zt-color-density-magenta-mid", "-2"}, {"zt-frame-mode", "true"}},
       {},
       "A4",
       "PageSize=A4 ZTColorDensityMagentaMid=-2 ZTColorMode=Black ZTFrameMode=True",
       "PageSize=A4 ZTColorDensityMagentaMid=-2 ZTColorMode=Black ZTFrameMode=True"},
      {"texts: empty is the fixed choice, others are custom, quoted when they need it",
       {{"zt-hold-user-name", ""}, {"zt-hold-doc-name", "Q1 \"final\""}},
       {},
       "",
       "ZTHoldDocName=\"Custom.Q1 \\\"final\\\"\" ZTHoldUserName=Login",
       "ZTHoldDocName=\"Custom.Q1 \\\"final\\\"\" ZTHoldUserName=Login"},
      {"secrets go to jobfilter alone",
       {{"zt-job-type", "private-mailbox"}},
       {{"zt-hold-key", "0042"}, {"zt-account-password", "abcd"}},
       "",
       "ZTJobType=PrivateMailbox",
       "ZTJobType=PrivateMailbox ZTAccountPassword=Custom.abcd ZTHoldKey=Custom.0042"},
      {"the job's own account group over the printer's default, to jobfilter alone",
       {{"zt-account-group", "default-group"}},
       {{"zt-account-group", "sales"}},
       "",
       "",
       "ZTAccountGroup=Custom.sales"},
      {"the printer's default account group when the job has none",
       {{"zt-account-group", "default-group"}},
       {},
       "",
       "",
       "ZTAccountGroup=Custom.default-group"},
  };
  for (const Row& row : rows) {
    // Fresh objects for each row, so that no secret or result of one row can reach the next.
    PrivateValues privateValues;
    privateValues.secrets = row.secrets;
    JobOptionSet out;
    std::string error;
    ASSERT_TRUE(ComposeJobOptions(model, row.values, privateValues, row.pageSize, out, error)) << row.name << error;
    EXPECT_EQ(out.prefilter, row.prefilter) << row.name;
    EXPECT_EQ(out.filter, row.filter) << row.name;
  }
}

// The standard attributes keep their IPP names instead of becoming PPD keywords, and none of them
// may reach the converters, whose string holds just the page size. The space in "sales dept" makes
// that value quoted.
TEST(JobOptionsTest, StandardAttributesGoToJobfilterAlone) {
  const Model model = LoadSample("zentro-cp5000");
  PrivateValues privateValues;
  privateValues.hasJobPassword = true;
  privateValues.jobPassword = "4821";
  privateValues.jobPasswordEncryption = "none";
  privateValues.jobAccountId = "sales dept";
  privateValues.jobAccountingUserId = "acct-7";
  JobOptionSet out;
  std::string error;
  ASSERT_TRUE(ComposeJobOptions(model, {}, privateValues, "Letter", out, error));
  EXPECT_EQ(out.prefilter, "PageSize=Letter");
  EXPECT_EQ(out.filter,
            "PageSize=Letter job-password=4821 job-password-encryption=none job-account-id=\"sales dept\" "
            "job-accounting-user-id=acct-7");
  // Done last, because the values are needed until both strings have been composed.
  privateValues.Clear();
  EXPECT_TRUE(privateValues.Empty());
}

// One row each for a keyword, a number and a boolean outside the model's choices. The message uses
// the IPP name and the value as sent, for example: zt-color-mode 'sepia' is not supported by this
// printer.
TEST(JobOptionsTest, AValueTheModelLacksIsRefusedByName) {
  const Model model = LoadSample("zentro-cp5000");
  struct Row {
    const char* name;
    const char* value;
  };
  const Row rows[] = {{"zt-color-mode", "sepia"}, {"zt-color-density-cyan-low", "9"}, {"zt-toner-saver", "maybe"}};
  for (const Row& row : rows) {
    JobOptionSet out;
    std::string error;
    EXPECT_FALSE(ComposeJobOptions(model, {{row.name, row.value}}, PrivateValues(), "", out, error)) << row.name;
    EXPECT_EQ(error, std::string(row.name) + " '" + row.value + "' is not supported by this printer");
  }
}

// Private values may come in the operation group or in the job group. TakePrivateValues moves them
// out of the request into the struct and leaves one attribute in the job group that lists their
// names without the values.
TEST(PrivateValuesTest, TakenFromEveryGroupAndNamedInTheJobGroup) {
  ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "alice");
  // An octet string carries its length, here 4, and no terminating zero.
  ippAddOctetString(request, IPP_TAG_OPERATION, "job-password", "4821", 4);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "job-password-encryption", nullptr, "none");
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-account-id", nullptr, "sales");
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_NAME, "job-accounting-user-id", nullptr, "acct-7");
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_TEXT, "zt-hold-key", nullptr, "0042");
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "zt-job-type", nullptr, "secure");
  // Only the service names the private values of a job.
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, kPrivateValuesAttr, nullptr, "forged");
  PrivateValues values;
  // The list names the vendor attributes to treat as private. zt-account-password is listed but
  // not in the request, so it must not appear in secrets, not even as an empty entry.
  TakePrivateValues(request, {"zt-hold-key", "zt-account-password"}, values);
  EXPECT_TRUE(values.hasJobPassword);
  EXPECT_EQ(values.jobPassword, "4821");
  EXPECT_EQ(values.jobPasswordEncryption, "none");
  EXPECT_EQ(values.jobAccountId, "sales");
  EXPECT_EQ(values.jobAccountingUserId, "acct-7");
  EXPECT_EQ(values.secrets, (std::map<std::string, std::string>{{"zt-hold-key", "0042"}}));
  // IPP_TAG_ZERO matches an attribute of whatever type, so a copy left behind under another tag
  // would be found as well.
  for (const char* name :
       {"job-password", "job-password-encryption", "job-account-id", "job-accounting-user-id", "zt-hold-key"}) {
    EXPECT_EQ(ippFindAttribute(request, name, IPP_TAG_ZERO), nullptr) << name;
  }
  // An ordinary job attribute must survive, or the job would lose its settings together with its
  // secrets.
  EXPECT_NE(ippFindAttribute(request, "zt-job-type", IPP_TAG_KEYWORD), nullptr);
  ipp_attribute_t* marker = ippFindAttribute(request, kPrivateValuesAttr, IPP_TAG_KEYWORD);
  ASSERT_NE(marker, nullptr);
  EXPECT_EQ(ippGetGroupTag(marker), IPP_TAG_JOB);
  char text[512];
  ippAttributeString(marker, text, sizeof text);
  // The whole text is compared: "forged" must be gone, and the names come in a fixed order, the
  // standard attributes before the vendor ones.
  EXPECT_STREQ(text, "job-password,job-password-encryption,job-account-id,job-accounting-user-id,zt-hold-key");
  ippDelete(request);

  // A request without private values gets no marker.
  request = ippNewRequest(IPP_OP_PRINT_JOB);
  ippAddString(request, IPP_TAG_JOB, IPP_TAG_KEYWORD, "zt-job-type", nullptr, "normal");
  // values still holds everything from the first request, so Empty() below also shows that the
  // call clears old contents before it takes new ones.
  TakePrivateValues(request, {"zt-hold-key"}, values);
  EXPECT_TRUE(values.Empty());
  EXPECT_EQ(ippFindAttribute(request, kPrivateValuesAttr, IPP_TAG_ZERO), nullptr);
  ippDelete(request);
}

// Values wait as pending between the screening of a request and the creation of its job.
// AdoptPending then files them under two numbers, and Take hands them out once.
TEST(PrivateStoreTest, AJobGetsTheValuesOfTheRequestThatMadeItOnce) {
  PrivateStore store;
  PrivateValues values;
  values.hasJobPassword = true;
  values.jobPassword = "4821";
  store.SetPending(values);
  store.AdoptPending(1, 7);
  // Nothing pending any more: the next job of this thread gets nothing.
  store.AdoptPending(1, 8);
  EXPECT_EQ(store.Size(), 1u);
  PrivateValues out;
  // Either number being wrong means no values, and a failed Take removes nothing: the right pair
  // still works afterwards. The second Take with that pair fails because the first one removed the
  // entry.
  EXPECT_FALSE(store.Take(1, 8, out));
  EXPECT_FALSE(store.Take(2, 7, out));
  ASSERT_TRUE(store.Take(1, 7, out));
  EXPECT_EQ(out.jobPassword, "4821");
  EXPECT_FALSE(store.Take(1, 7, out));
  // A request that made no job leaves nothing for the next one.
  store.SetPending(values);
  store.ClearPending();
  store.AdoptPending(1, 9);
  EXPECT_EQ(store.Size(), 0u);
  // A job that went without printing takes its values with it.
  store.SetPending(values);
  store.AdoptPending(3, 1);
  // Drop removes the entry without returning it, so the values of a job that is never printed do
  // not stay in memory.
  store.Drop(3, 1);
  EXPECT_EQ(store.Size(), 0u);
}

// The attribute goes only if it has the name type and equals the user's name exactly, capitals
// included, in either group. TakePrivateValues removes this attribute from the request as a
// private value, so this check has to run before it to have an effect.
TEST(PrivateStoreTest, OnlyTheAccountingUserIdThatIsTheJobsOwnUserIsDropped) {
  struct Row {
    const char* name;
    ipp_tag_t group;
    ipp_tag_t tag;
    const char* value;
    const char* user;
    bool dropped;
  };
  const Row rows[] = {
      {"CUPS's backend: the job's user, job group", IPP_TAG_JOB, IPP_TAG_NAME, "alice", "alice", true},
      {"in the operation group", IPP_TAG_OPERATION, IPP_TAG_NAME, "alice", "alice", true},
      {"an entered ID", IPP_TAG_JOB, IPP_TAG_NAME, "acct-7", "alice", false},
      {"another user's name", IPP_TAG_JOB, IPP_TAG_NAME, "Alice", "alice", false},
      {"no user known", IPP_TAG_JOB, IPP_TAG_NAME, "alice", nullptr, false},
      {"not a name", IPP_TAG_JOB, IPP_TAG_TEXT, "alice", "alice", false},
  };
  for (const Row& row : rows) {
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, row.group, row.tag, "job-accounting-user-id", nullptr, row.value);
    // The return value and the request are checked separately, as the function has to report
    // truthfully what it did.
    EXPECT_EQ(DropAutomaticAccountingUserId(request, row.user), row.dropped) << row.name;
    EXPECT_EQ(ippFindAttribute(request, "job-accounting-user-id", IPP_TAG_ZERO) == nullptr, row.dropped) << row.name;
    ippDelete(request);
  }
}

// SetPending and ClearPending both count as screening, and one AdoptPending uses that up. Job 2
// follows a ClearPending and is fine; job 3 follows no new screening and is marked.
TEST(PrivateStoreTest, AJobFromARequestNobodyScreenedIsMarked) {
  PrivateStore store;
  PrivateValues values;
  values.jobPassword = "4821";
  store.SetPending(values);
  store.AdoptPending(1, 1);  // screened, with a PIN
  store.ClearPending();
  store.AdoptPending(1, 2);  // screened, nothing private
  store.AdoptPending(1, 3);  // made without the request being screened (PAPPL's local socket)
  // Without this, job 4 would look just like job 3, since no request was screened for it either.
  // Switching it off again afterwards matters, or later unscreened jobs would go unmarked.
  store.SetRestoring(true);
  store.AdoptPending(1, 4);  // restored from the state file
  store.SetRestoring(false);
  struct Row {
    int job;
    bool unscreened;
  };
  for (const Row& row : {Row{1, false}, Row{2, false}, Row{3, true}, Row{4, false}}) {
    EXPECT_EQ(store.Unscreened(1, row.job), row.unscreened) << "job " << row.job;
  }
  // The mark belongs to the pair of numbers: the same job number under 2 is not marked. Drop below
  // removes the mark as it removes stored values.
  EXPECT_FALSE(store.Unscreened(2, 3));
  store.Drop(1, 3);
  EXPECT_FALSE(store.Unscreened(1, 3));
}

// The converters are listed in running order, and each route ends in pstops or pdftops, so
// jobfilter is given PostScript whatever the format was. Both an unknown format and a null one
// give a null route.
TEST(FormatRouteTest, EachFormatHasCupsConvertersBeforeJobfilter) {
  struct Row {
    const char* format;
    std::vector<std::string> converters;
  };
  const Row rows[] = {
      {"application/postscript", {"pstops"}},
      {"application/pdf", {"pdftopdf", "pdftops"}},
      {"text/plain", {"texttopdf", "pdftopdf", "pdftops"}},
      {"image/jpeg", {"imagetopdf", "pdftops"}},
      {"image/png", {"imagetopdf", "pdftops"}},
      {"image/pwg-raster", {"rastertopdf", "pdftopdf", "pdftops"}},
  };
  for (const Row& row : rows) {
    const FormatRoute* route = FindFormatRoute(row.format);
    ASSERT_NE(route, nullptr) << row.format;
    std::vector<std::string> converters;
    // A route has a fixed number of places and fills the unused ones with null, which are skipped
    // before comparing.
    for (const char* program : route->converters) {
      if (program != nullptr) converters.push_back(program);
    }
    EXPECT_EQ(converters, row.converters) << row.format;
  }
  EXPECT_EQ(FindFormatRoute("image/urf"), nullptr);
  EXPECT_EQ(FindFormatRoute(nullptr), nullptr);
}

// Runs a chain of scripts written into dir; returns the stream, the impressions and the result.
struct ChainRun {
  std::string stream;
  // The sum over all calls of the pages callback, not the value of the last one.
  int impressions = 0;
  std::vector<std::string> log;
  ChainResult result;
};

// The job is the same each time except for the programs, the input, the options for the last
// filter and whether writing fails. The callbacks capture run by reference, so they are good only
// while this function is running.
ChainRun RunChain(const zt::test::TempDir& dir, const std::vector<std::string>& programs, const std::string& input,
                  const std::string& filterOptions, bool failWrites = false) {
  EXPECT_TRUE(zt::test::WriteFile(dir.file("input"), input));
  ChainJob job;
  job.programs = programs;
  job.jobId = "7";
  job.user = "alice";
  job.title = "Q1 report";
  job.copies = "1";
  job.prefilterOptions = "PageSize=Letter";
  job.filterOptions = filterOptions;
  // Opened and closed here: the chain borrows the descriptor, and it must stay open until
  // RunFilterChain returns.
  job.inputFd = open(dir.file("input").c_str(), O_RDONLY | O_CLOEXEC);
  // PATH lets the scripts find cat, and TMPDIR points temporary files into the test's own folder.
  job.environment = {"PATH=/usr/bin:/bin", "PPD=" + kPpdDir + "/zentro-cp5000.ppd", "TMPDIR=" + dir.path().string()};
  ChainRun run;
  ChainCallbacks callbacks;
  // Returning false plays a printer that no longer accepts data; nothing is added to the stream
  // then.
  callbacks.write = [&](const char* data, size_t size) {
    if (failWrites) return false;
    run.stream.append(data, size);
    return true;
  };
  callbacks.pages = [&](int impressions) { run.impressions += impressions; };
  callbacks.log = [&](const std::string& program, const std::string& line) {
    run.log.push_back(program + ": " + line);
  };
  callbacks.canceled = [] { return false; };
  run.result = RunFilterChain(job, callbacks);
  close(job.inputFd);
  return run;
}

// Writing a name again replaces the script, which lets a loop reuse "last" with another body and
// keep the program name in the messages the same.
std::string Script(const zt::test::TempDir& dir, const std::string& name, const std::string& body) {
  const std::string path = dir.file(name);
  EXPECT_TRUE(zt::test::WriteFile(path, "#!/bin/sh\n" + body));
  // The chain starts the path as a program, which needs the execute permission.
  chmod(path.c_str(), 0755);
  return path;
}

// The converter prints its five arguments and then its input. The last filter prints argument 5
// and the descriptor's number, then the options read from descriptor 3, then its input. Its echo
// adds the line break after the options, which come without one.
TEST(FilterChainTest, TheLastFilterReadsItsOptionsFromAPipeNotItsArguments) {
  zt::test::TempDir dir("zt-pa-chain");
  const std::string converter =
      Script(dir, "converter", "printf '[%s|%s|%s|%s|%s]' \"$1\" \"$2\" \"$3\" \"$4\" \"$5\"\ncat\n");
  const std::string last = Script(dir, "last",
                                  "printf 'arg5=[%s] fd=%s ' \"$5\" \"$ZT_OPTIONS_FD\"\ncat <&3\necho\ncat\n"
                                  "echo 'PAGE: 1 2' >&2\necho 'PAGE: 2 2' >&2\necho 'DEBUG: x' >&2\n"
                                  "echo 'WARNING: careful' >&2\n");
  const ChainRun run = RunChain(dir, {converter, last}, "%!PS\n", "job-password=4821");
  EXPECT_TRUE(run.result.ok) << run.result.error;
  // Argument 5 is empty for the last filter, while the converter got PageSize=Letter there. The
  // password thus reaches the last filter by the pipe alone.
  EXPECT_EQ(run.stream, "arg5=[] fd=3 job-password=4821\n[7|alice|Q1 report|1|PageSize=Letter]%!PS\n");
  // In a PAGE: line the second number is the count of copies: 2 for page 1 plus 2 for page 2 make
  // 4. Adding up page numbers would give 3.
  EXPECT_EQ(run.impressions, 4);
  // PAGE: and DEBUG: lines are not passed on to the log; the warning is, with the program's name
  // without its folder.
  EXPECT_EQ(run.log, (std::vector<std::string>{"last: WARNING: careful"}));
}

// The filter's own ERROR: line is preferred, without its prefix. Failing that, the error is built
// from the exit status or the signal.
TEST(FilterChainTest, AFailedFilterFailsTheJobWithItsErrorLine) {
  zt::test::TempDir dir("zt-pa-chain");
  const std::string cat = Script(dir, "cat", "cat\n");
  struct Row {
    const char* name;
    const char* body;
    const char* error;
  };
  // Two of the bodies read all their input before they fail, so that the filter ahead can finish
  // writing and the failure is clearly that of "last".
  const Row rows[] = {
      {"an ERROR: line", "cat >/dev/null\necho 'ERROR: job-password must be 1 to 12 digits' >&2\nexit 1\n",
       "job-password must be 1 to 12 digits"},
      {"no line", "cat >/dev/null\nexit 3\n", "last failed with status 3"},
      {"a signal", "kill -KILL $$\n", "last stopped by signal 9"},
  };
  for (const Row& row : rows) {
    const ChainRun run = RunChain(dir, {cat, Script(dir, "last", row.body)}, "%!PS\n", "");
    EXPECT_FALSE(run.result.ok) << row.name;
    EXPECT_EQ(run.result.error, row.error) << row.name;
    EXPECT_EQ(run.stream, "") << row.name;
  }
  // Both filters succeed here and only the write callback fails, so the error has to come from the
  // chain itself.
  const ChainRun gone = RunChain(dir, {cat, cat}, "%!PS\n", "", true);
  EXPECT_FALSE(gone.result.ok);
  EXPECT_EQ(gone.result.error, "cannot write to the printer");
}

// Runs the real jobfilter at the end of the chain. The password from the pipe turns into a secure
// hold, and the user name in the PJL is the one RunChain gives the job.
TEST(FilterChainTest, JobfilterTakesItsOptionsFromTheDescriptor) {
  zt::test::TempDir dir("zt-pa-chain");
  const std::string cat = Script(dir, "cat", "cat\n");
  const ChainRun run = RunChain(dir, {cat, ZT_TEST_JOBFILTER}, "%!PS\nshowpage\n", "job-password=4821");
  ASSERT_TRUE(run.result.ok) << run.result.error;
  EXPECT_NE(run.stream.find("@PJL SET HOLDTYPE=SECURE\n@PJL SET USERNAME=\"alice\"\n"), std::string::npos);
  EXPECT_EQ(run.impressions, 1);
  // Options in argument 5 as well: refused, nothing written.
  zt::test::Environment env(std::vector<std::pair<std::string, std::string>>{{"ZT_OPTIONS_FD", "3"}});
  const zt::test::ProcessResult refused =
      zt::test::RunProcess({ZT_TEST_JOBFILTER, "1", "alice", "t", "1", "job-password=1"}, env);
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("ERROR: cannot read the job options from ZT_OPTIONS_FD=3: argument 5 must be empty"),
            std::string::npos)
      << refused.err;
}

}  // namespace
}  // namespace zpa

namespace zpa {
namespace {

// The options of a submit command are checked before use, and the result is the name of the first
// private attribute found or an empty string.
TEST(SubmitTest, PrivateAttributesAreRefusedOnTheSubmitCommandLine) {
  struct Row {
    std::vector<std::string> args;
    const char* refused;
  };
  // Several settings in one -o are looked at one by one, so job-password is found after copies=2,
  // and -o may be joined to its value. The job- names are refused although privateNames lacks
  // them. zt-job-type=secure is no secret and passes, and a final -o without a value must do no
  // harm.
  const Row rows[] = {
      {{"submit", "-d", "cp5000", "-o", "copies=2", "report.pdf"}, ""},
      {{"submit", "-o", "copies=2 job-password=4821", "report.pdf"}, "job-password"},
      {{"submit", "-ojob-account-id=sales", "report.pdf"}, "job-account-id"},
      {{"submit", "-o", "zt-hold-key=0042"}, "zt-hold-key"},
      {{"submit", "-o", "zt-account-group=g1"}, "zt-account-group"},
      {{"submit", "-o", "zt-job-type=secure"}, ""},
      {{"submit", "-o"}, ""},
  };
  const std::set<std::string> privateNames = {"zt-hold-key", "zt-account-password", "zt-account-group"};
  for (const Row& row : rows) {
    // The program's name takes the place of argv[0]. Each row needs at least two words, because
    // args[2] labels a failure.
    std::vector<std::string> args = {"zentro-printer-app"};
    args.insert(args.end(), row.args.begin(), row.args.end());
    std::vector<char*> argv = zt::test::Argv(args);
    EXPECT_EQ(RefusedSubmitOption(static_cast<int>(args.size()), argv.data(), privateNames), row.refused) << args[2];
  }
}

}  // namespace
}  // namespace zpa
