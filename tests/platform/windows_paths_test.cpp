// The Windows path forms the Win32 side of the platform layer hands to the
// system: text rules, tested on every system.
#include <gtest/gtest.h>

#include "platform/windows_paths.h"

namespace plinthor::platform {
namespace {

TEST(WindowsPaths, LongPathsTakeTheExtendedFormAndComeBack) {
    const struct {
        QString full;
        QString extended;
    } cases[] = {
        {u"C:\\letters\\a.rtf"_qs, u"\\\\?\\C:\\letters\\a.rtf"_qs},
        {u"\\\\server\\share\\a.rtf"_qs, u"\\\\?\\UNC\\server\\share\\a.rtf"_qs},
        {u"\\\\?\\C:\\already"_qs, u"\\\\?\\C:\\already"_qs},
        {u"\\\\.\\pipe\\results"_qs, u"\\\\.\\pipe\\results"_qs},
        {u"relative\\a.rtf"_qs, u"relative\\a.rtf"_qs},  // only full paths have an extended form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtendedLengthPath(c.full), c.extended) << c.full.toStdString();
        // The way back is checked only where the extended form differs from the full path.
        if (c.full != c.extended) {
            EXPECT_EQ(PlainPath(c.extended), c.full) << c.full.toStdString();
        }
    }
    EXPECT_TRUE(IsExtendedPath(u"\\\\?\\C:\\a"_qs));
    // A forward-slash device prefix counts as extended, while a plain UNC path does not.
    EXPECT_TRUE(IsExtendedPath(u"//./COM1"_qs));
    EXPECT_FALSE(IsExtendedPath(u"\\\\server\\share"_qs));
    EXPECT_EQ(PlainPath(u"C:\\a"_qs), u"C:\\a"_qs);
}

TEST(WindowsPaths, DeviceNamesAreKnownInEveryFolderAndWithAnyExtension) {
    for (const QString& device :
         {u"NUL"_qs, u"nul"_qs, u"CON"_qs, u"C:\\out\\nul.txt"_qs, u"prn.rtf"_qs, u"AUX"_qs, u"COM1"_qs, u"lpt9.log"_qs,
          u"CONIN$"_qs, u"conout$"_qs, u"C:NUL"_qs, u"\\\\.\\pipe\\results"_qs, u"//./COM3"_qs, u"NUL "_qs}) {
        // Device names match in any case, in any folder, after a drive letter, with any extension
        // or a trailing space. Pipe and //./ paths count as devices too.
        EXPECT_TRUE(IsDeviceName(device)) << device.toStdString();
    }
    for (const QString& file :
         {u"null.txt"_qs, u"console"_qs, u"COM0"_qs, u"COM10"_qs, u"LPT"_qs, u"C:\\nul\\a.txt"_qs, u"a.nul"_qs,
          u"\\\\?\\C:\\a.rtf"_qs, u"\\\\server\\share\\con.d\\x"_qs, QString()}) {
        // Near misses are not devices: COM0, COM10, a device name used as a folder or as an
        // extension, an extended path, a UNC path whose folder starts with "con.", and an empty
        // path.
        EXPECT_FALSE(IsDeviceName(file)) << file.toStdString();
    }
}

}  // namespace
}  // namespace plinthor::platform
