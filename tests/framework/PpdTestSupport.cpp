#include "PpdTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace zt::test {

PpdPtr OpenFixturePpd(const std::string& name) {
  const std::string path = std::string(ZT_TEST_DATA) + "/framework/data/" + name;
  PpdPtr ppd(ppdOpenFile(path.c_str()));
  EXPECT_NE(ppd, nullptr) << "cannot open " << path;
  return ppd;
}

PpdPtr MakePpd(const std::string& lines) {
  static const char kHeader[] =
      "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
      "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n*PCFileName: \"ZTTEST.PPD\"\n"
      "*Manufacturer: \"Zentro\"\n*Product: \"(Test)\"\n*ModelName: \"Zentro Test\"\n"
      "*ShortNickName: \"Zentro Test\"\n*NickName: \"Zentro Test\"\n*PSVersion: \"(3010.000) 0\"\n";
  char path[] = "/tmp/zt-framework-test-XXXXXX";
  const int fd = mkstemp(path);
  EXPECT_GE(fd, 0);
  if (fd < 0) return nullptr;
  const std::string text = kHeader + lines;
  EXPECT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(fd);
  PpdPtr ppd(ppdOpenFile(path));
  unlink(path);
  EXPECT_NE(ppd, nullptr) << "cannot parse:\n" << text;
  return ppd;
}

}  // namespace zt::test
