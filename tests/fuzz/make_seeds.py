#!/usr/bin/env python3
"""Builds the seed corpora of the fuzz targets (tests/fuzz/corpus/<target>/) from the test fixtures,
and their dictionaries (tests/fuzz/<target>.dict) from the PPD keyword list and the ticket tables.

Run it again after changing a fixture, a keyword list or an input layout; its output is checked in."""
import pathlib
import plistlib
import re
import shutil
import struct

HERE = pathlib.Path(__file__).resolve().parent
ROOT = HERE.parent.parent
FILTER_DATA = ROOT / "tests" / "filter" / "data"
CONTRACT = ROOT / "contract"


def contract_prefix(macro):
    text = (CONTRACT / "PrintSettingsKeys.h").read_text()
    return re.search(r'#define ' + macro + r' "([^"]+)"', text).group(1)


P = contract_prefix("ZT_PRINT_SETTINGS_PREFIX")
W = contract_prefix("ZT_WATERMARK_SETTINGS_PREFIX")


def fixture(name):
    return (FILTER_DATA / name).read_bytes()


def options(pairs):
    return " ".join(f"{k}={v}" for k, v in pairs).encode()


def sample_options():
    lines = (ROOT / "samples" / "sample-options.txt").read_text().splitlines()
    return " ".join(line for line in lines if line and not line.startswith("#")).encode()


ACCOUNTING = [
    (P + "JBAVersion", "201"), (P + "JBADateStringTicket", "/48/52/47/48/49/47/50/48/50/54"),
    (P + "JBATimeStringTicket", "10:11:12"), (P + "JBAHostNameStringTicket", "alice-pc"),
    (P + "JBAManageTypeListTicketKey", "2"), (P + "JBAUserIDListCtrlTicket", "2"),
    (P + "JBAAdminUserIDListCtrlTicket", "1"), (P + "JBAUserIDTextEditTicket", "acct-7"),
    (P + "JBAUserPasswordTextEditTicket", "GxRFRkY="), (P + "JBAGroupIDTextEditTicket", "sales"),
    (P + "JBAIPAddressStringTicket", "IC0A80A17"), ("number-up", "2"),
]
ADMIN = [
    (P + "JBAVersion", "201"), (P + "JBAManageTypeListTicketKey", "1"), (P + "JBAUserIDListCtrlTicket", "1"),
    (P + "JBAAdminUserIDListCtrlTicket", "2"), (P + "JBAAdminUserIDTextEditTicket", "/97/44/98"),
    (P + "JBAAdminUserPasswordTextEditTicket", ""), (P + "JBAAdminGroupIDTextEditTicket", "ops"),
    (P + "JBAMacHostNameStringTicket", "'Studio Mac'"),
]
HOLD = [
    (P + "SecureVersion", "201"), (P + "PrintType", "5"), (P + "PrintTypeUserName", "alice"),
    (P + "PrintTypePassword", "MTIzNA=="), (P + "DocumentNameType", "1"),
]
HOLD_NAMED = [
    (P + "SecureVersion", "201"), (P + "PrintType", "2"), (P + "PrintTypeUserName", "/98/44/111/98"),
    (P + "PrintTypePassword", "S2YERQ=="), (P + "DocumentNameType", "2"), (P + "DocumentName", "Minutes"),
]
WATERMARK = [
    (W + "WaterMarkVersion", "1"), (W + "WMARKNameTicket", "Draft"), (W + "WMARKTextTicket", "(DRAFT)"),
    (W + "WMARKFontTicket", "Helvetica-Bold"), (W + "WMARKOnlyFirstTicket", "0"),
    (W + "WMARKOrientationTicket", "1"), (W + "WMARKPaperHeightTicket", "792"),
    (W + "WMARKPaperWidthTicket", "612"), (W + "WMARKTypeTicket", "0"), (W + "WMARKFontSizeTicket", "48"),
    (W + "WMARKAngleTicket", "45"), (W + "WMARKDensityTicket", "30"), (W + "WMARKColorRTicket", "0.2"),
    (W + "WMARKColorGTicket", "0.4"), (W + "WMARKColorBTicket", "0.6"), (W + "WMARKWidthTicket", "300"),
    (W + "WMARKHeightTicket", "60"), (W + "WMARKhOffsetTicket", "10"), (W + "WMARKvOffsetTicket", "-5"),
]
FEATURES_PS = b"""%!PS-Adobe-3.0
%%BeginProlog
/pgsave 0 def
/bp {/pgsave save def} bind def
/ep {pgsave restore showpage} bind def
%%EndProlog
%%BeginSetup
%%BeginFeature: *ZTColorMode Color
%%EndFeature
%%BeginFeature: *ZTRGBCorrection Perceptual
%%EndFeature
%%BeginFeature: *ZTRGBInputProfile AdobeRGB
%%EndFeature
%%BeginFeature: *ZTEngineScreen Screen2
%%EndFeature
%%BeginFeature: *ZTFrameMode False
%%EndFeature
%%BeginFeature: *ZTColorDensityMagentaMid +1
%%EndFeature
% TSCR=1 GSCR=2 ISCR=3 TTRC=10 GTRC=11 ITRC=12
% TCPR=3 GCPR=3 ICPR=4
%%EndSetup
%%Page: 1 1
bp
%%EndPageSetup
(x) show
ep
%%EOF
"""
BPP8_PPD = fixture("decomp-bpp8.ppd")


SAMPLE_PPD = (ROOT / "ppd" / "zentro-cp5000.ppd").read_bytes()


def job(flags, opts, user, title, ppd, body):
    return bytes([flags]) + b"\0".join([opts, user, title, ppd, body])


def job_seeds():
    crlf = fixture("job-ep.ps").replace(b"\n", b"\r\n")
    return {
        "sample-accounting-hold": job(0, sample_options(), b"alice", b"Q1 report", fixture("plain.ppd"),
                                      (ROOT / "samples" / "sample-job.ps").read_bytes()),
        "accounting-utf8": job(4 | (7 << 3), options(ACCOUNTING), b"user1", b"Report", fixture("utf8.ppd"),
                               fixture("job-ep.ps")),
        "admin-limits": job(0, options(ADMIN), b"root", b"A rather long document title",
                            fixture("ticket-limits.ppd"),
                            fixture("job-ep.ps")),
        "hold-stdin": job(2, options(HOLD), b"alice", b"Minutes\r", fixture("encoding_base.ppd"), crlf),
        "hold-named": job(1, options(HOLD_NAMED), b"bob", b"Plan", fixture("utf8.ppd"), fixture("job-ep.ps")),
        "watermark-ep": job(4, options(WATERMARK), b"carol", b"Draft", b"", fixture("wm-pgsave-ep.ps")),
        "watermark-endp-first": job(4 | (2 << 3), options(WATERMARK + [(W + "WMARKOnlyFirstTicket", "1")]),
                                    b"carol",
                                    b"Draft", fixture("plain.ppd"), fixture("wm-pm-endp.ps")),
        "watermark-showpage": job(4 | (5 << 3), options(WATERMARK + [(W + "WMARKTextTicket", "(a\x1b\rb)")]),
                                  b"carol", b"Draft", fixture("wm-showpage.ppd"), fixture("wm-showpage.ps")),
        "decomposition-features": job(0x80, options(ACCOUNTING + HOLD + WATERMARK), b"dave", b"Features",
                                      BPP8_PPD, FEATURES_PS),
        "decomposition-golden": job(4 | (3 << 3), options(HOLD_NAMED), b"gina", b"Golden",
                                    fixture("golden-decomp.ppd"),
                                    fixture("golden-decomp.ps")),
        "decomposition-prefix": job(1, b"", b"erin", b"t", fixture("decomp-prefix.ppd"),
                                    fixture("job-ep.ps")),
        "logs-passwords": job(1, options(ACCOUNTING[:-4]
                                         + [(P + "JBAUserPasswordTextEditTicket", "U2VjcmV0MTIz"),
                                            (P + "JBAUserIDListCtrlTicket", "1")] +
                                         [(k, "S2VlcDQ1Njc4" if k.endswith("Password") else v)
                                          for k, v in HOLD]),
                              b"ivan", b"Payroll", fixture("plain.ppd"), fixture("job-ep.ps")),
        "decomposition-keyword-control-bytes": job(0, b"", b"judy", b"t",
                                                   fixture("plain.ppd") + b"*ZTPSDeco\x1a\x1ampMode: True\n",
                                                   fixture("job-ep.ps")),
        # a held job whose user name the printer's Latin-1 cannot hold: refused, nothing printed
        "hold-refused": job(0, options([(k, "\u5c71\u7530" if k.endswith("UserName") else v)
                                        for k, v in HOLD]),
                            b"alice", b"Plan", fixture("plain.ppd"), fixture("job-ep.ps")),
        # "Jos\u00e9,A" in the Shift_JIS bytes the panels write, to a Mac OS Roman printer
        "hold-shift-jis-bytes": job(0, options([(k, "/74/111/115/-123/126/44/65" if k.endswith("UserName")
                                                 else v) for k, v in HOLD]), b"alice", b"Plan",
                                    fixture("encoding_base.ppd")
                                    + b'*ZTPrinterLanguageEncoding: "MacStandard"\n',
                                    fixture("job-ep.ps")),
        # held and accounted from the standard job attributes and our PPD options, on a sample PPD
        "standard-attributes": job(1, b"job-password=4821 job-account-id=sales "
                                      b"job-accounting-user-id=acct-7",
                                   b"alice", b"Q1 report", SAMPLE_PPD, fixture("job-ep.ps")),
        "ppd-options": job(1, b"ZTJobType=PrivateMailbox ZTHoldKey=Custom.0042 ZTHoldUserName=Custom.carol "
                              b"ZTHoldDocName=Custom.Memo ZTAccounting=Custom.acct-9 "
                              b"ZTAccountGroup=Custom.g1 "
                              b"ZTAccountPassword=Custom.Pw4d8s9Q", b"bob", b"Plan", SAMPLE_PPD,
                           fixture("job-ep.ps")),
        "refused-hashed-pin": job(0, b"job-password=4821 job-password-encryption=md5", b"alice", b"t",
                                  SAMPLE_PPD,
                                  fixture("job-ep.ps")),
        "no-header": job(0, b"copies=2", b"frank", b"plain", b"", fixture("job-ep.ps")),
        "long-line": job(4 | (15 << 3), b"", b"u", b"t", b"", b"%!PS\n" + b"x" * 8100 + b"\nshowpage\n\x04"),
    }


def text_seeds():
    seeds = {}
    slash = [("letters", 0, b"/47/97/98/44"), ("high-bytes", 0, b"/-29/-127/-126"),
             ("too-big", 0, b"/300/65"),
             ("slash", 0, b"/"), ("byte-256", 0, b"/256/65"), ("plain", 0, b"abc"),
             ("small-unterminated", 0x80 | 6, b"/1/2/34"), ("spaces-signs", 16, b"/ +65/-0/x/66")]
    for name, size, text in slash:
        seeds[f"slash-{name}"] = bytes([0, size]) + text
    # custom1, custom2, LanguageEncoding, LanguageVersion, key row, limit keyword, flags, out size, limit
    conv = [
        ("utf8-chars", (6, 9, 9, 25, 4, 3, 1, 1024, 32), b"Char 4 32", "Ｔｅｓｔ ﬁle ユーザー"),
        ("utf8-drop", (0, 9, 9, 25, 11, 7, 0, 1024, 32), b"Byte,1,8", "a-very-long-login-name"),
        ("sjis-cut", (2, 9, 9, 25, 0, 0, 1, 1024, 8), b"Byte,1,11", "日本語のなまえ"),
        ("latin2-bytes", (3, 9, 9, 25, 2, 2, 1, 64, 12), b"2,1,8", "Žluťoučký kůň"),
        ("macroman", (4, 9, 9, 25, 6, 4, 3, 1024, 16), b"Byte,4,12", "S2YERQ=="),
        ("walk-second", (8, 3, 9, 25, 8, 5, 1, 1024, 32), b"Byte 1 20", "host-ü"),
        ("language-encoding", (9, 9, 1, 1, 12, 8, 1, 1024, 10), b"Byte,0,10", "04/01/2026"),
        ("language-version", (9, 9, 8, 23, 13, 9, 1, 16, 8), b"Char,1,8", "İstanbul"),
        ("no-ppd", (0, 0, 0, 0, 16, 10, 9, 1024, 256), b"", "(DRAFT) é"),
        ("log-windows", (7, 9, 9, 25, 5, 3, 5, 1024, 32), b"1,1,3", "€uro"),
    ]
    for name, (c1, c2, le, lv, key, kw, flags, out, limit), value, text in conv:
        seeds[f"convert-{name}"] = (bytes([1, c1, c2, le, lv, key, kw, flags])
                                    + struct.pack("<Hh", out, limit) + value + b"\0" + text.encode())
    for i, value in enumerate(LIMITS + ["Bytes 1,16", "Byte32", "Char,,1,,,2"]):
        seeds[f"limit-{i}"] = b"\2" + value.encode()
    return seeds


def utf16(text):
    return text.encode("utf-16-le")


def panel_seeds():
    seeds = {}
    # encoding index: 0 UTF-8, 1 Shift_JIS X0213, 2 ISO Latin 1, 3 Windows Latin 1
    tickets = [("plain", 0, "abc"), ("slash", 0, "a/b"), ("latin1", 2, "é,x"), ("apostrophe", 3, "it's €"),
               ("sjis", 1, "日本語/テスト"), ("sjis-trail-5c", 1, "ソ"), ("encoded", 0, "/97/47/98"),
               ("decode-high", 2, "/300/-23"), ("decode-stop", 0, "/97//98"), ("long", 0, "x/" * 130),
               ("unrepresentable", 2, "日本")]
    for name, enc, text in tickets:
        seeds[f"ticket-{name}"] = bytes([0, enc, 0]) + text.encode()
    seeds["ticket-lone-surrogate"] = bytes([0, 0, 1]) + utf16("a/") + b"\x00\xd8"
    b64 = [("password", 255, b"MTIzNA=="), ("white-space", 16, b"S\n2\nY\nE\nR\nQ\n=\n=\n"),
           ("short-cap", 2, b"S2YERQ=="),
           ("bad-char", 9, b"S2Y*RQ=="), ("odd", 9, b"S2YER")]
    for name, cap, text in b64:
        seeds[f"b64-{name}"] = bytes([1, 0, cap]) + text
    seeds["bytes-roundtrip"] = bytes([1, 1, 5]) + bytes(range(256))
    passwords = [("digits", 0, "1234"), ("latin1", 2, "pässwörd"), ("sjis", 1, "パスワード"),
                 ("longest", 0, "p" * 189), ("too-long", 0, "p" * 190), ("partial", 2, "ab日本")]
    for name, enc, text in passwords:
        seeds[f"scramble-{name}"] = bytes([1, 2, enc, 0]) + text.encode()
    seeds["unscramble-any"] = bytes([1, 3, 0, 0]) + b"GxRFRkY=\x80"

    def checker(limit, lists, texts):
        out = bytes([2, limit, len(lists)])
        for ranges in lists:
            out += bytes([len(ranges)]) + b"".join(struct.pack("<HH", lo, hi) for lo, hi in ranges)
        for t in texts:
            out += bytes([len(t)]) + utf16(t)
        return out
    seeds["checker-user-name"] = checker(33, [[(0x20, 0x7E), (0xA0, 0xFF)]], ["alice", "é", "€", "x" * 33])
    seeds["checker-digits"] = checker(13, [[(0x30, 0x39)]], ["1234", "12a4", "1234567890123"])

    def readings(which, limit, scope, texts, admin=False):
        out = bytes([3, which | (4 if admin else 0)]) + limit.encode() + b"\0" + scope.encode() + b"\0"
        for t in texts:
            out += bytes([len(t)]) + utf16(t)
        return out
    seeds["readings-limit"] = readings(1, "4,8", "", ["abcdefgh", "abcdefghi"])
    seeds["readings-typed-limit"] = readings(1, "Byte,6,10", "", ["abcdefghij", "abcdefghijk"], admin=True)
    seeds["readings-digits"] = readings(3, "4,8", "48,57", ["0123", "12a4"])
    seeds["readings-two-scopes"] = readings(2, "", "48,57,65,70", ["09AF", "09AG"])
    seeds["readings-malformed"] = readings(3, "-4,8", "48,57,65", ["abc"])
    seeds["readings-wide"] = readings(2, "", "32,65568", ["a~", "\u4e00"])
    seeds["checker-replace"] = checker(0, [[(0x20, 0x7E)], [(0xD800, 0xDFFF), (0xFFF0, 0xFFFF)]],
                                       ["a", "\U0001F600"])
    return seeds


def args_seeds():
    """printdialog command lines, the arguments separated by NUL bytes."""
    lines = {
        "secure": ["-d", "CP5000", "--panel", "Job Type", "--choose", "jobType=Secure print", "--type",
                   "userName=bob", "--type", "password=-", "--print", "report.pdf", "-t", "Payroll"],
        "accounting": ["-d", "CP5000/draft", "--panel", "Job Accounting", "--click", "settings", "--choose",
                       "userDialogAccountMode=Specified user ID", "--type", "userInputUserID=acct-7",
                       "--click", "userOK", "--answer", "OK", "--summary"],
        "fixture": ["--ppd", "Letter.ppd", "--printer", "Office", "--plugins", "PlugIns", "-o",
                    "media=A4 nocollate sides=two-sided-long-edge", "-o", "a='b c' d=\"e\"", "--show", "A",
                    "--draw", "--help-button", "--list"],
        "bad": ["--ppd", "x.ppd", "--type", "noequals"],
        "help": ["--version", "--help", "-h"],
    }
    return {name: b"\0".join(a.encode() for a in args) for name, args in lines.items()}


def write_corpus(name, seeds):
    folder = HERE / "corpus" / name
    if folder.exists():
        shutil.rmtree(folder)
    folder.mkdir(parents=True)
    for seed, data in seeds.items():
        (folder / seed).write_bytes(data)


def ppd_keywords():
    text = (CONTRACT / "PPDKeywords.h").read_text()
    return re.findall(r'\[\] = "([A-Za-z0-9]+)";', text)


def sample_ppd_words():
    """The sample PPDs' own keywords, options with their choices, and custom-option parameters."""
    words = []
    for ppd in sorted((ROOT / "ppd").glob("*.ppd")):
        text = ppd.read_text(errors="replace")
        words += [f"*{k}: " for k in re.findall(r"^\*((?:ZT|cups)\w+):", text, re.M)]
        for option in re.findall(r"^\*OpenUI \*(\w+)", text, re.M):
            words.append(option + "=")
            words += ["=" + c for c in re.findall(rf"^\*{option} ([^/:\s]+)[/:]", text, re.M)]
        words += [f"*{k} " for k in re.findall(r"^\*((?:Custom|ParamCustom)\w+)", text, re.M)]
    return words


# Standard IPP job attributes the filter reads (PWG 5100.11 and CUPS's accounting attributes),
# with the password encodings, and the CUPS PPD keywords that make cupsd pass them on.
IPP_WORDS = ["job-password=", "job-password-encryption=", "job-account-id=", "job-accounting-user-id=",
             "=none", "=md5", "=sha2-256", "*cupsJobPassword: ", "*cupsJobAccountId: True\n",
             "*cupsJobAccountingUserId: True\n", "=Custom.", "={", "}"]


def job_attributes():
    """Every IPP job attribute named in the filter and the contract."""
    names = set()
    for source in sorted(list((ROOT / "filter").glob("*.[ch]*")) + list(CONTRACT.glob("*.h"))):
        names |= set(re.findall(r'"(job-[a-z-]+)"', source.read_text(errors="replace")))
    return [n + "=" for n in sorted(names)]


def ticket_keys():
    """The full keys that the filter reads: the contract's keys named in its ticket tables."""
    contract = (CONTRACT / "PrintSettingsKeys.h").read_text()
    prefix = {"PRINT": P, "WATERMARK": W}
    full = {name: prefix[kind] + name
            for kind, name in re.findall(r"^ZT_(PRINT|WATERMARK)_SETTINGS_KEY\((\w+)\)", contract, re.M)}
    text = (ROOT / "filter" / "TicketTables.h").read_text() + (ROOT / "filter" / "JobTicket.cpp").read_text()
    names = set(re.findall(r"\bzt::key::k(\w+)", text)) | set(re.findall(r"\b(WMARK[A-Za-z]+Ticket)\b", text))
    return sorted(full[name] for name in names if name in full)


ENCODINGS = ["UTF-8", "UTF8", "ISOLatin1", "JIS83-RKSJ", "ISOLatin2", "MacStandard", "ISOLatin5",
             "WindowsANSI"]
LANGUAGES = ["English", "Japanese", "Korean", "Czech", "Turkish", "SimpChinese"]
LIMITS = ["Byte,1,8", "Char 4 32", "2,1,8", "1,0,0", "Byte,20,10", "Byte 16", "Byte,0,99999999999"]
PS_LINES = ["ep", "endp", "showpage", "bp", "%%EndSetup", "%%EndPageSetup", "%%BeginProlog", "%%EndProlog"]
FEATURE_WORDS = ["%%BeginFeature: ", "*ZTColorMode", "*ZTRGBImageType", "*ZTRGBInputProfile",
                 "*ZTRGBCorrection",
                 "*ZTEngineScreen", "*ZTFrameMode", "*ZTTonerSaver", "*ZTColorDensityCyanLow",
                 "*ZTRGBBCorrection", "Color", "Black", "None", "Photo", "Perceptual", "AdobeRGB", "SRGB",
                 "Auto", "Screen1", "True", "False", "+3", "-3", "TSCR=", "GSCR=", "ISCR=", "TTRC=", "GTRC=",
                 "ITRC=", "TCPR=", "GCPR=", "ICPR="]


def dict_entry(value):
    text = value.encode() if isinstance(value, str) else value
    out = "".join(chr(b) if 0x20 <= b < 0x7F and b not in (0x22, 0x5C) else f"\\x{b:02X}" for b in text)
    return f'"{out}"'


def write_dict(name, values):
    seen = []
    for v in values:
        if v not in seen:
            seen.append(v)
    lines = [f"# Words of the {name} target's inputs (made by make_seeds.py)"]
    lines += [dict_entry(v) for v in seen]
    (HERE / f"{name}.dict").write_text("\n".join(lines) + "\n")


def job_dict():
    values = [k + "=" for k in ticket_keys()] + ["number-up=", "=201", "=199", ' "', "'", "\\", "\0"]
    values += ["job-password=", "job-password-encryption=", "job-account-id=", "job-accounting-user-id=",
               "=Custom."]
    values += [f"*{k}: " for k in ppd_keywords()] + ["*PPD-Adobe: \"4.3\"\n", "*LanguageEncoding: ",
                                                     "*LanguageVersion: "]
    values += [k + "=" for k in ppd_keywords()] + sample_ppd_words() + job_attributes() + IPP_WORDS
    values += ENCODINGS + LANGUAGES + LIMITS
    values += [f"\n{line}\n" for line in PS_LINES] + FEATURE_WORDS + ["\r\n", "\x04", "\x1b%-12345X"]
    return values


BUNDLE_FILES = sorted(
    list((ROOT / "HueGuardPDE").glob("**/*.nib")) + list((ROOT / "SecureJobPDE").glob("**/*.nib"))
    + list((ROOT / "HueGuardPDE").glob("**/*.strings")) + list((ROOT / "SecureJobPDE").glob("**/*.strings"))
    + [ROOT / "HueGuardPDE" / "Info.plist.in", ROOT / "SecureJobPDE" / "Info.plist.in"]
    + list((ROOT / "tests" / "platform" / "data").glob("**/*.nib"))
    + list((ROOT / "tests" / "platform" / "data").glob("**/*.strings")))


def plist_seeds():
    """The bundles' real files, each for the reader it is read by, and binary forms of a few."""
    seeds = {}
    op = {".nib": 3, ".strings": 2}
    for f in BUNDLE_FILES:
        rel = str(f.relative_to(ROOT)).replace("/", "-")
        data = f.read_bytes()
        seeds[rel] = bytes([op.get(f.suffix, 1)]) + data
        if f.suffix != ".nib":
            seeds["data-" + rel] = b"\0" + data
    for f in BUNDLE_FILES[:2] + [ROOT / "SecureJobPDE" / "Info.plist.in"]:
        binary = plistlib.dumps(plistlib.loads(f.read_bytes()), fmt=plistlib.FMT_BINARY)
        seeds["binary-" + f.name] = b"\0" + binary
    seeds["binary-shared"] = b"\0" + plistlib.dumps([["x"] * 3] * 3, fmt=plistlib.FMT_BINARY)
    seeds["nested"] = b"\0" + b"<plist>" + b"<array>" * 130 + b"</array>" * 130 + b"</plist>"
    return seeds


def plist_dict():
    words = ["<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "<plist version=\"1.0\">", "</plist>", "<!--",
             "-->",
             "<![CDATA[", "]]>", "&amp;", "&lt;", "&#x", ";", "bplist00"]
    for tag in ["dict", "array", "key", "string", "integer", "real", "data", "date"]:
        words += [f"<{tag}>", f"</{tag}>"]
    words += ["<true/>", "<false/>", "<dict/>", "<array/>", "2026-12-18T10:11:12Z", "-1", "1e308", "AAEC"]
    for f in BUNDLE_FILES:
        text = f.read_text(errors="replace")
        words += sorted(set(re.findall(r"<key>([^<]{1,40})</key>", text)))
        words += sorted(set(re.findall(r"<string>(NS\w+|File's Owner)</string>", text)))
    return words


if __name__ == "__main__":
    write_corpus("job", job_seeds())
    write_dict("job", job_dict())
    write_corpus("text", text_seeds())
    write_corpus("panel", panel_seeds())
    write_corpus("args", args_seeds())
    write_dict("args", ["-d", "--ppd", "--printer", "-o", "--plugins", "--options", "--summary", "--list",
                        "--print",
                        "-t", "--show", "--panel", "--draw", "--type", "--choose", "--click", "--answer",
                        "--help-button", "--help", "-h", "--version", "=", "=-", "/", "#1", "no", "'", "\"",
                        " "])
    write_dict("panel", ["/", "/-", ",", "'", "\\", "=", "==", "\n", "/256", "/300", "MTIzNA==", "S2YERQ=="])
    write_corpus("plist", plist_seeds())
    write_dict("plist", plist_dict())
    write_dict("text", ["Byte", "Char", ",", " ", "/", "/-", "/256", "/300"] + LIMITS + ENCODINGS
               + ["ﬁ", "ｱ", "日本", "é", "€", "\U0001F600"])
