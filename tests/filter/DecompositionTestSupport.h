// Pieces shared by the tests of the decomposition path: the PJL lines it writes, job texts, and
// a run of the path in process.
#pragma once

#include <ctime>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "TicketRecords.h"

namespace zt::test {

inline const std::string kEnterPS = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
inline const std::string kJobStart = "\x1b%-12345X@PJL COMMENT ===from OS X===\n";
inline const std::string kTrailer = "\x1b%-12345X@PJL EOJ\n";
// Written once, in front of the first feature's own commands.
inline const std::string kFirstFeature = "@PJL SET RESOLUTION=600\n@PJL SET JOBATTR=\"@DRDM=RASTER\"\n";
inline const std::string kBpp1 = "@PJL SET BITSPERPIXEL=1\n";
inline const std::string kBpp8 = "@PJL SET BITSPERPIXEL=8\n";

inline std::string Attr(const std::string& value) { return "@PJL SET JOBATTR=\"" + value + "\"\n"; }

inline std::string Attrs(const std::vector<std::string>& names, const std::vector<int>& values) {
  std::string s;
  for (size_t i = 0; i < names.size(); ++i) s += Attr("@" + names[i] + "=" + std::to_string(values[i]));
  return s;
}

inline std::string Cpr(int a, int b) { return Attrs({"TCPR", "GCPR", "ICPR"}, {a, a, b}); }
inline std::string TrcScr(int a, int b) { return Attrs({"TTRC", "GTRC", "ITRC", "TSCR", "GSCR", "ISCR"}, {a, a, b, a, a, b}); }
inline std::string TrcScr(int v) { return TrcScr(v, v); }
inline const std::string kMonoCpr = Cpr(33, 34);

inline std::string Feature(const std::string& keyword, const std::string& choice) {
  return "%%BeginFeature: " + keyword + " " + choice + "\n";
}

template <size_t N>
inline std::string Bytes(const char (&s)[N]) {
  return std::string(s, N - 1);
}

inline std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

inline const std::string kHead = "%!PS-Adobe-3.0\n%%BeginSetup\n";
inline const std::string kTail = "%%EndSetup\nbp\n%%EndPageSetup\nep\n%%EOF\n";
inline const std::string kPiece(8065, 'x');

inline const std::string kSmallJob = kHead + Feature("*ZTColorMode", "Black") + kTail;
inline const std::string kSmallJobOut = kFirstFeature + Attr("@RENDERMODE=GRAYSCALE") + kMonoCpr + kEnterPS + kSmallJob + "\x04";

inline std::string Page(int n) { return "%%Page: " + std::to_string(n) + "\nbp\n(page " + std::to_string(n) + ") show\nep\n"; }

struct DecompRun {
  int result = -1;
  std::string out;     // what went to the printer
  std::string status;  // the status lines
  std::string log;     // the debug log
};

// Runs the decomposition body in process on input, with the PPD fixture ppd ("" for none), the
// spool file in spoolDir (named with the time spoolTime, 0: the clock) and the debug log open;
// watermark: the job's watermark settings.
DecompRun RunDecomposition(const std::string& input, const std::string& ppd, const std::string& spoolDir,
                           bool cancel = false, const PsOptionWatermark* watermark = nullptr,
                           time_t spoolTime = 0);

// A folder for spool files inside a test folder (the job file goes next to it).
struct SpoolPlace {
  TempDir top;
  std::string dir = top.file("spool");
  SpoolPlace();
};

}  // namespace zt::test
