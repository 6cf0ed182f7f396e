// The job-accounting and held-job sections of the PJL header: which attributes tell the printer
// who prints, with which password, and whether and how the job is held.
#include <cstddef>
#include <cstring>

#include "CommandTables.h"
#include "FilterState.h"
#include "PrintSettingsKeys.h"
#include "TicketTables.h"

// The conditions compare the tickets' choices with the stored choice numbers.
using namespace zt::choice;

// A command's parameter list: cmdParaList<name>, cmdParaNum<name>, symPara<name>.
#define ZT_PARAMS(name, ...)                                                                      \
  static constexpr RowOperand cmdParaList##name[] = {__VA_ARGS__};                                \
  static constexpr int cmdParaNum##name = sizeof cmdParaList##name / sizeof cmdParaList##name[0]; \
  static constexpr CmdParaList symPara##name = {cmdParaNum##name, cmdParaList##name};

// A command's condition list: comparationItem<name>, comparationNum<name>, comparation<name>.
#define ZT_CONDITIONS(name, ...)                                            \
  static constexpr ComparationItem comparationItem##name[] = {__VA_ARGS__}; \
  static constexpr int comparationNum##name =                               \
      sizeof comparationItem##name / sizeof comparationItem##name[0];       \
  static constexpr ComparationList comparation##name = {comparationNum##name, comparationItem##name};

// Condition items.
// clang-format off
#define ZT_IS(field, constant) {ZT_RECORD_FIELD(field), &(constant), IntCampareFunc}
#define ZT_IS_NOT(field, constant) {ZT_RECORD_FIELD(field), &(constant), IntNoEqualCampareFunc}
#define ZT_SET(text) {ZT_RECORD_FIELD(text), OptionNULLStr, StrNoNULLCampareFunc}
#define ZT_EMPTY(text) {ZT_RECORD_FIELD(text), OptionNULLStr, StrNULLCampareFunc}
// Parameters: a field of the records, and the quote and line-feed bytes.
#define ZT_F(field) ZT_RECORD_FIELD(field)
#define ZT_QUOTE RowOperand{&CTRLSym_DOUBLE}
#define ZT_LF RowOperand{&CTRLSym_LF}
// clang-format on

// ==== Accounting ====

#define ZT_USER_MODE ZT_IS(jba.JBAManageTypeListTicketKey, JBAModeListUser)
#define ZT_ADMIN_MODE ZT_IS(jba.JBAManageTypeListTicketKey, JBAModeListAdmin)
// The user lines of rows 8 to 11; the password rows repeat them and add the password test.
#define ZT_USER_LOGIN                                                            \
  ZT_USER_MODE, ZT_IS(jba.JBAUserIDListCtrlTicket, OptionComInUserTypeUseLogin), \
      ZT_SET(JBAAutoRetrieveUserName)
// Expands to three condition items with commas between them, so a password row can append its own
// test and gets a list of four.
#define ZT_USER_ENTERED                                                           \
  ZT_USER_MODE, ZT_IS(jba.JBAUserIDListCtrlTicket, OptionComInUserTypeEnterName), \
      ZT_SET(jba.JBAUserIDTextEditTicket)
// Uses the same converted login name as the user mode. InializeDescriptionTable fills it, so that
// must run before the section is written.
#define ZT_ADMIN_LOGIN                                                                      \
  ZT_ADMIN_MODE, ZT_IS(jba.JBAAdminUserIDListCtrlTicket, OptionComInUserTypeUseLoginAdmin), \
      ZT_SET(JBAAutoRetrieveUserName)
#define ZT_ADMIN_ENTERED                                                                     \
  ZT_ADMIN_MODE, ZT_IS(jba.JBAAdminUserIDListCtrlTicket, OptionComInUserTypeEnterNameAdmin), \
      ZT_SET(jba.JBAAdminUserIDTextEditTicket)

// Comments; an empty value writes nothing at all.
static constexpr char prtfmtStrJBAPrintDate[] = "@PJL COMMENT DATE=%s\n";
ZT_PARAMS(JBAPrintDate, ZT_F(jba.JBADateStringTicket))
static constexpr char prtfmtStrJBAPrintTime[] = "@PJL COMMENT TIME=%s\n";
ZT_PARAMS(JBAPrintTime, ZT_F(jba.JBATimeStringTicket))
static constexpr char prtfmtStrJBADocumentName[] = "@PJL COMMENT DNAME=%s\n";
ZT_PARAMS(JBADocumentName, ZT_F(JBADocumentName))

// One host line at most, the computer name first.
static constexpr char prtfmtStrMacHostName[] = "@PJL SET JOBATTR=%c@CNAM=%s%c%c";
ZT_PARAMS(MacHostName, ZT_QUOTE, ZT_F(jba.JBAMacHostNameStringTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(MacHostName, ZT_SET(jba.JBAMacHostNameStringTicket))
static constexpr char prtfmtStrHostName[] = "@PJL SET JOBATTR=%c@CNAM=%s%c%c";
ZT_PARAMS(HostName, ZT_QUOTE, ZT_F(jba.JBAHostNameStringTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(HostName, ZT_EMPTY(jba.JBAMacHostNameStringTicket), ZT_SET(jba.JBAHostNameStringTicket))

// The group of the active mode.
static constexpr char prtfmtStrUserGroupName[] = "@PJL SET JOBATTR=%c@DAID=%s%c%c";
ZT_PARAMS(UserGroupName, ZT_QUOTE, ZT_F(jba.JBAGroupIDTextEditTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(UserGroupName, ZT_USER_MODE, ZT_SET(jba.JBAGroupIDTextEditTicket))
static constexpr char prtfmtStrAdminGroupName[] = "@PJL SET JOBATTR=%c@DAID=%s%c%c";
ZT_PARAMS(AdminGroupName, ZT_QUOTE, ZT_F(jba.JBAAdminGroupIDTextEditTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(AdminGroupName, ZT_ADMIN_MODE, ZT_SET(jba.JBAAdminGroupIDTextEditTicket))

// The user of the active mode: the CUPS user (type 1) or the entered user ID (type 2).
static constexpr char prtfmtStrComInTypeUseLoginName[] = "@PJL SET JOBATTR=%c@JOAU=%s%c%c";
ZT_PARAMS(ComInTypeUseLoginName, ZT_QUOTE, ZT_F(JBAAutoRetrieveUserName), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInTypeUseLoginName, ZT_USER_LOGIN)
static constexpr char prtfmtStrComInTypeUseEnterName[] = "@PJL SET JOBATTR=%c@JOAU=%s%c%c";
ZT_PARAMS(ComInTypeUseEnterName, ZT_QUOTE, ZT_F(jba.JBAUserIDTextEditTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInTypeUseEnterName, ZT_USER_ENTERED)
static constexpr char prtfmtStrComInTypeUseLoginNameAdmin[] = "@PJL SET JOBATTR=%c@JOAU=%s%c%c";
ZT_PARAMS(ComInTypeUseLoginNameAdmin, ZT_QUOTE, ZT_F(JBAAutoRetrieveUserName), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInTypeUseLoginNameAdmin, ZT_ADMIN_LOGIN)
static constexpr char prtfmtStrComInTypeUseEnterNameAdmin[] = "@PJL SET JOBATTR=%c@JOAU=%s%c%c";
ZT_PARAMS(ComInTypeUseEnterNameAdmin, ZT_QUOTE, ZT_F(jba.JBAAdminUserIDTextEditTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInTypeUseEnterNameAdmin, ZT_ADMIN_ENTERED)

// Exactly one password line with each user line: the mode's password, or an empty value.
static constexpr char prtfmtStrComInUserEnterPassword1[] = "@PJL SET JOBATTR=%c@JOEP=%s%c%c";
ZT_PARAMS(ComInUserEnterPassword1, ZT_QUOTE, ZT_F(jba.JBAUserPasswordTextEditTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword1, ZT_USER_LOGIN, ZT_SET(jba.JBAUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword1NULL[] = "@PJL SET JOBATTR=%c@JOEP=%c%c";
ZT_PARAMS(ComInUserEnterPassword1NULL, ZT_QUOTE, ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword1NULL, ZT_USER_LOGIN, ZT_EMPTY(jba.JBAUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword2[] = "@PJL SET JOBATTR=%c@JOEP=%s%c%c";
ZT_PARAMS(ComInUserEnterPassword2, ZT_QUOTE, ZT_F(jba.JBAUserPasswordTextEditTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword2, ZT_USER_ENTERED, ZT_SET(jba.JBAUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword2NULL[] = "@PJL SET JOBATTR=%c@JOEP=%c%c";
ZT_PARAMS(ComInUserEnterPassword2NULL, ZT_QUOTE, ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword2NULL, ZT_USER_ENTERED, ZT_EMPTY(jba.JBAUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword1Admin[] = "@PJL SET JOBATTR=%c@JOEP=%s%c%c";
ZT_PARAMS(ComInUserEnterPassword1Admin, ZT_QUOTE, ZT_F(jba.JBAAdminUserPasswordTextEditTicket), ZT_QUOTE,
          ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword1Admin, ZT_ADMIN_LOGIN, ZT_SET(jba.JBAAdminUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword1NULLAdmin[] = "@PJL SET JOBATTR=%c@JOEP=%c%c";
ZT_PARAMS(ComInUserEnterPassword1NULLAdmin, ZT_QUOTE, ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword1NULLAdmin, ZT_ADMIN_LOGIN,
              ZT_EMPTY(jba.JBAAdminUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword2Admin[] = "@PJL SET JOBATTR=%c@JOEP=%s%c%c";
ZT_PARAMS(ComInUserEnterPassword2Admin, ZT_QUOTE, ZT_F(jba.JBAAdminUserPasswordTextEditTicket), ZT_QUOTE,
          ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword2Admin, ZT_ADMIN_ENTERED, ZT_SET(jba.JBAAdminUserPasswordTextEditTicket))
static constexpr char prtfmtStrComInUserEnterPassword2NULLAdmin[] = "@PJL SET JOBATTR=%c@JOEP=%c%c";
ZT_PARAMS(ComInUserEnterPassword2NULLAdmin, ZT_QUOTE, ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(ComInUserEnterPassword2NULLAdmin, ZT_ADMIN_ENTERED,
              ZT_EMPTY(jba.JBAAdminUserPasswordTextEditTicket))

// Number-up always, the address when known.
static constexpr char prtfmtStrJBABillingInfo[] = "@PJL SET JOBATTR=%c@NLPP=%s%c%c";
ZT_PARAMS(JBABillingInfo, ZT_QUOTE, ZT_F(NUp), ZT_QUOTE, ZT_LF)
static constexpr char prtfmtStrJBAIPAddress[] = "@PJL SET JOBATTR=%c@HOAD=%s%c%c";
ZT_PARAMS(JBAIPAddress, ZT_QUOTE, ZT_F(jba.JBAIPAddressStringTicket), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(JBAIPAddress, ZT_SET(jba.JBAIPAddressStringTicket))

// A row with its format, parameters and conditions; a secret row's values never reach the log.
// clang-format off
#define ZT_ROW(name) {prtfmtStr##name, &symPara##name, &comparation##name}
#define ZT_SECRET_ROW(name) {prtfmtStr##name, &symPara##name, &comparation##name, true}
// clang-format on

const PrtFmtRow prtJBAFmtTable[] = {
    {prtfmtStrJBAPrintDate, &symParaJBAPrintDate, nullptr},
    {prtfmtStrJBAPrintTime, &symParaJBAPrintTime, nullptr},
    {prtfmtStrJBADocumentName, &symParaJBADocumentName, nullptr},
    ZT_ROW(MacHostName),
    ZT_ROW(HostName),
    ZT_ROW(UserGroupName),
    ZT_ROW(AdminGroupName),
    ZT_ROW(ComInTypeUseLoginName),
    ZT_ROW(ComInTypeUseEnterName),
    ZT_ROW(ComInTypeUseLoginNameAdmin),
    ZT_ROW(ComInTypeUseEnterNameAdmin),
    ZT_SECRET_ROW(ComInUserEnterPassword1),
    ZT_ROW(ComInUserEnterPassword1NULL),
    ZT_SECRET_ROW(ComInUserEnterPassword2),
    ZT_ROW(ComInUserEnterPassword2NULL),
    ZT_SECRET_ROW(ComInUserEnterPassword1Admin),
    ZT_ROW(ComInUserEnterPassword1NULLAdmin),
    ZT_SECRET_ROW(ComInUserEnterPassword2Admin),
    ZT_ROW(ComInUserEnterPassword2NULLAdmin),
    {prtfmtStrJBABillingInfo, &symParaJBABillingInfo, nullptr},
    ZT_ROW(JBAIPAddress),
};
const int prtJBAFmtCount = sizeof prtJBAFmtTable / sizeof prtJBAFmtTable[0];
// Counts 3 comments, 2 host, 2 group, 4 user and 8 password rows, then number-up and address: 21.
// Adding or dropping a row stops the build until this number is changed too. Table order is output
// order.
static_assert(sizeof prtJBAFmtTable / sizeof prtJBAFmtTable[0] == 21);

// ==== Held job ====

// Conditions are written type tests first, then the user name, then the password.
#define ZT_TYPE_IS(constant) ZT_IS(hold.PrintType, constant)
// Exclusion lets through every type not named. A new hold type would get HOLD=STORE, USERNAME and
// HOLDKEY from the rows below without any change, but no HOLDTYPE until it has a row of its own.
#define ZT_TYPE_IS_NOT(constant) ZT_IS_NOT(hold.PrintType, constant)
#define ZT_NAME_TYPE_IS(constant) ZT_IS(hold.DocumentNameType, constant)

// A private mailbox job with user name and password produces, in this order, HOLD=STORE,
// HOLDTYPE=PRIVATE, USERNAME and HOLDKEY, then the job name if one applies.
static constexpr char prtfmtStrSecurePrint[] = "@PJL SET HOLD=STORE\n";
// All items must hold. Proof jobs are excluded because their own row writes HOLD=PROOF; otherwise
// they would get two HOLD lines.
static constexpr ComparationItem comparationItemSecurePrint[] = {
    ZT_TYPE_IS_NOT(OptionSecurePrintNone), ZT_TYPE_IS_NOT(OptionSamplePrint), ZT_SET(hold.PrintTypeUserName)};
static constexpr int comaprationNumSecurePrint =
    sizeof comparationItemSecurePrint / sizeof comparationItemSecurePrint[0];
static constexpr ComparationList comparationSecurePrint = {comaprationNumSecurePrint,
                                                           comparationItemSecurePrint};

// A fixed line without symbols, so there is no parameter list and the table passes nullptr instead
// of using ZT_ROW, which would look for one.
static constexpr char prtfmtStrPrivateMailBoxPrintHold[] = "@PJL SET HOLDTYPE=PRIVATE\n";
ZT_CONDITIONS(PrivateMailBoxPrintHold, ZT_TYPE_IS(OptionPrivateMailBoxPrint), ZT_SET(hold.PrintTypeUserName),
              ZT_SET(hold.PrintTypePassword))
static constexpr char prtfmtStrSamplePrintHold[] = "@PJL SET HOLD=PROOF\n";
// Takes the place of HOLD=STORE, and no HOLDTYPE follows. The password is not tested because a
// proof job sends no hold key.
ZT_CONDITIONS(SamplePrintHold, ZT_TYPE_IS(OptionSamplePrint), ZT_SET(hold.PrintTypeUserName))
static constexpr char prtfmtStrPublicMailBoxPrintHold[] = "@PJL SET HOLDTYPE=PUBLIC\n";
ZT_CONDITIONS(PublicMailBoxPrintHold, ZT_TYPE_IS(OptionPublicMailBoxPrint), ZT_SET(hold.PrintTypeUserName))
static constexpr char prtfmtStrPublicSecuredPrintHold[] = "@PJL SET HOLDTYPE=SECURE\n";
// Despite the row's name this is for OptionSecuredPrint and, unlike the public mailbox, it needs a
// password.
ZT_CONDITIONS(PublicSecuredPrintHold, ZT_TYPE_IS(OptionSecuredPrint), ZT_SET(hold.PrintTypeUserName),
              ZT_SET(hold.PrintTypePassword))

static constexpr char prtfmtStrSecurePrintUserName[] = "@PJL SET USERNAME=%c%s%c%c";
ZT_PARAMS(SecurePrintUserName, ZT_QUOTE, ZT_F(hold.PrintTypeUserName), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(SecurePrintUserName, ZT_TYPE_IS_NOT(OptionSecurePrintNone), ZT_SET(hold.PrintTypeUserName))
// No hold key for proof and public mailbox jobs, which anyone may release.
static constexpr char prtfmtStrSecurePrintPassword[] = "@PJL SET HOLDKEY=%c%s%c%c";
ZT_PARAMS(SecurePrintPassword, ZT_QUOTE, ZT_F(hold.PrintTypePassword), ZT_QUOTE, ZT_LF)
ZT_CONDITIONS(SecurePrintPassword, ZT_TYPE_IS_NOT(OptionSecurePrintNone), ZT_TYPE_IS_NOT(OptionSamplePrint),
              ZT_TYPE_IS_NOT(OptionPublicMailBoxPrint), ZT_SET(hold.PrintTypeUserName),
              ZT_SET(hold.PrintTypePassword))

// The job name: the converted title (an empty quoted name when it did not fit) or the entered name.
static constexpr char prtfmtStrDocumentNameAutoRetrieve[] = "@PJL SET JOBNAME=%c%s%c\n";
ZT_PARAMS(DocumentNameAutoRetrieve, ZT_QUOTE, ZT_F(AutoRetrieveDocumentName), ZT_QUOTE)
ZT_CONDITIONS(DocumentNameAutoRetrieve, ZT_TYPE_IS_NOT(OptionSecurePrintNone),
              ZT_NAME_TYPE_IS(OptionDocumentNameAutoRetrieve), ZT_SET(AutoRetrieveDocumentName))
static constexpr char prtfmtStrDocumentNameAutoRetrieveNull[] = "@PJL SET JOBNAME=%c%c\n";
ZT_PARAMS(DocumentNameAutoRetrieveNull, ZT_QUOTE, ZT_QUOTE)
ZT_CONDITIONS(DocumentNameAutoRetrieveNull, ZT_TYPE_IS_NOT(OptionSecurePrintNone),
              ZT_NAME_TYPE_IS(OptionDocumentNameAutoRetrieve), ZT_EMPTY(AutoRetrieveDocumentName))
static constexpr char prtfmtStrDocumentNameEnterName[] = "@PJL SET JOBNAME=%c%s%c\n";
ZT_PARAMS(DocumentNameEnterName, ZT_QUOTE, ZT_F(hold.DocumentName), ZT_QUOTE)
ZT_CONDITIONS(DocumentNameEnterName, ZT_TYPE_IS_NOT(OptionSecurePrintNone),
              ZT_NAME_TYPE_IS(OptionDocumentNameEnterName), ZT_SET(hold.DocumentName))

const PrtFmtRow prtSecureFmtTable[] = {
    {prtfmtStrSecurePrint, nullptr, &comparationSecurePrint},
    {prtfmtStrPrivateMailBoxPrintHold, nullptr, &comparationPrivateMailBoxPrintHold},
    {prtfmtStrSamplePrintHold, nullptr, &comparationSamplePrintHold},
    {prtfmtStrPublicMailBoxPrintHold, nullptr, &comparationPublicMailBoxPrintHold},
    {prtfmtStrPublicSecuredPrintHold, nullptr, &comparationPublicSecuredPrintHold},
    ZT_ROW(SecurePrintUserName),
    ZT_SECRET_ROW(SecurePrintPassword),
    ZT_ROW(DocumentNameAutoRetrieve),
    ZT_ROW(DocumentNameAutoRetrieveNull),
    ZT_ROW(DocumentNameEnterName),
};
const int prtSecureFmtCount = sizeof prtSecureFmtTable / sizeof prtSecureFmtTable[0];
// One HOLD=STORE row, four type rows, user name, hold key and three job name rows make 10.
static_assert(sizeof prtSecureFmtTable / sizeof prtSecureFmtTable[0] == 10);

// ==== Writers ====

namespace {

// A text field of the records: its offset and size.
struct TextOperand {
  size_t offset;
  size_t size;
};

// clang-format off
#define ZT_OPERAND(member) {offsetof(JobRecords, member), sizeof(static_cast<JobRecords*>(nullptr)->member)}
// clang-format on

// Every text the rows of a section quote or compare.
constexpr TextOperand jbaTextOperands[] = {
    ZT_OPERAND(jba.JBADateStringTicket),
    ZT_OPERAND(jba.JBATimeStringTicket),
    ZT_OPERAND(JBADocumentName),
    ZT_OPERAND(jba.JBAMacHostNameStringTicket),
    ZT_OPERAND(jba.JBAHostNameStringTicket),
    ZT_OPERAND(jba.JBAGroupIDTextEditTicket),
    ZT_OPERAND(jba.JBAAdminGroupIDTextEditTicket),
    ZT_OPERAND(JBAAutoRetrieveUserName),
    ZT_OPERAND(jba.JBAUserIDTextEditTicket),
    ZT_OPERAND(jba.JBAAdminUserIDTextEditTicket),
    ZT_OPERAND(jba.JBAUserPasswordTextEditTicket),
    ZT_OPERAND(jba.JBAAdminUserPasswordTextEditTicket),
    ZT_OPERAND(NUp),
    ZT_OPERAND(jba.JBAIPAddressStringTicket),
};

constexpr TextOperand secureTextOperands[] = {
    ZT_OPERAND(hold.PrintTypeUserName),
    ZT_OPERAND(hold.PrintTypePassword),
    ZT_OPERAND(AutoRetrieveDocumentName),
    ZT_OPERAND(hold.DocumentName),
};

template <size_t N>
void PrepareTextOperands(JobRecords& records, const TextOperand (&operands)[N]) {
  for (const TextOperand& operand : operands) {
    RemoveUnsafeTextBytes(reinterpret_cast<char*>(&records) + operand.offset, operand.size);
  }
}

}  // namespace

// Compacts the text in place; the write index never passes the read index. For example, a"b
// followed by a line feed becomes ab.
void RemoveUnsafeTextBytes(char* text, size_t size) {
  // A size of 0 would also make size - 1 below wrap around.
  if (text == nullptr || size == 0) return;
  size_t kept = 0;
  for (size_t i = 0; i < size && text[i] != '\0'; ++i) {
    // Without the unsigned cast, bytes from 0x80 up would be negative where char is signed, count
    // as control bytes and be lost from non-ASCII text.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A quote would close the PJL value early and a line feed would start a new command. Tabs are
    // kept.
    if (c == '"' || (c < 0x20 && c != '\t') || c == 0x7F) continue;
    text[kept++] = text[i];
  }
  // The count reaches size only if no terminator was found and nothing was dropped. Four bytes
  // abcd in a buffer of 4 then end as abc.
  text[kept < size ? kept : size - 1] = '\0';
}

void OutputJBAXPJLCommand(const FilterStreams& streams, JobRecords& records) {
  PrepareTextOperands(records, jbaTextOperands);
  OutputCommandSection(streams, records, prtJBAFmtTable, prtJBAFmtCount);
}

void OutputSecureXPJLCommand(const FilterStreams& streams, JobRecords& records) {
  PrepareTextOperands(records, secureTextOperands);
  OutputCommandSection(streams, records, prtSecureFmtTable, prtSecureFmtCount);
}
