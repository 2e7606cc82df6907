/*
 * Takes paths apart into type, directory and name, edits them, and puts them back together. Most
 * cases start from user entry text through Typed and are read back with GetPosixPath, where an
 * empty string means that the path leads to no native file. Later tests cover names that would
 * climb out of a folder, bytes that are not UTF-8, and lists of paths in text and binary form.
 */
#include "basekit/io/UniversalPath.h"

#include <gtest/gtest.h>

#include "basekit/core/ByteBuffer.h"
#include "basekit/io/Directory.h"
#include "basekit/io/UniversalPathList.h"

namespace Zelto {
namespace {

UniversalPath Typed(const unistring& text) { return UniversalPath::FromUserEntryFormat(text); }

TEST(UniversalPathTest, SplitsWhatAUserTypesAndGivesItBack) {
    // A word before a colon counts as a type just when it is recognised, in whatever case, and is
    // kept as typed: "FILE:../x" has the type FILE, while "notes:1.txt" is wholly a name. A
    // trailing slash leaves the name empty. The tfnet and filewin rows split like the others but
    // have no POSIX path.
    const struct {
        unistring text, type, directory, name;
        std::string native;
    } cases[] = {
        {u"file:/a/b c/é.txt", u"file", u"/a/b c/", u"é.txt", "/a/b c/é.txt"},
        {u"FILE:../x", u"FILE", u"../", u"x", "../x"},
        {u"notes:1.txt", u"", u"", u"notes:1.txt", "notes:1.txt"},
        {u"/folder/", u"", u"/folder/", u"", "/folder/"},
        {u"tfnet:/host/Sales", u"tfnet", u"/host/", u"Sales", ""},
        {u"filewin:/C:/x.txt", u"filewin", u"/C:/", u"x.txt", ""},
        {u"", u"", u"", u"", ""},
    };
    for (const auto& c : cases) {
        const UniversalPath path = Typed(c.text);
        EXPECT_EQ(path, UniversalPath(c.type, c.directory, c.name)) << c.text;
        EXPECT_EQ(path.GetUserEntryFormat(), c.text);
        EXPECT_EQ(path.GetPosixPath(), c.native);
    }
}

TEST(UniversalPathTest, EditsNamesAndFolders) {
    UniversalPath path = Typed(u"file:/a/b/report.v2.xml");
    path.AppendToName(u"_de");
    // The text goes in before the extension, which starts at the last dot: report.v2.xml becomes
    // report.v2_de.xml.
    EXPECT_EQ(path.GetBasename(), u"report.v2_de");
    EXPECT_EQ(path.GetExtension(), u".xml");
    // A dot that begins the name starts no extension.
    EXPECT_EQ(Typed(u".profile").GetExtension(), u"");

    path.SetToParent();
    path.SetToChild(u"c");
    EXPECT_EQ(path.GetPosixPath(), "/a/c/");
    // Starting from /a/c/, the three steps give /a/, then /, then / again: going up from the root
    // stays at the root.
    for (int i = 0; i < 3; ++i) path.SetToChild(u"..");
    EXPECT_EQ(path.GetPosixPath(), "/");

    UniversalPath relative = Typed(u"file:../x/./y.txt");
    // True reports failure here: a base that is itself relative cannot make a path absolute. The
    // failed call must leave the path usable, since the next one resolves it from /a/b/, without
    // the base's own name: ".." leads to /a/, "x" to /a/x/, and "." adds nothing.
    EXPECT_TRUE(relative.SetAbsoluteFrom(Typed(u"rel/base")));
    EXPECT_FALSE(relative.SetAbsoluteFrom(Typed(u"file:/a/b/base.tfp12")));
    EXPECT_EQ(relative.GetPosixPath(), "/a/x/y.txt");
}

TEST(UniversalPathTest, ANameCannotLeaveItsFolder) {
    const Directory folder = Directory::FromPosixPath("/safe");
    // The explicit length of 3 keeps the null unit inside the name; without it the string would
    // end after "a".
    for (const unistring& name : {unistring(u"../etc/passwd"), unistring(u"a\0b", 3)}) {
        EXPECT_FALSE(UniversalPath::PlatformCheckName(name));
        // A refused name gives a path without a file, not one cut short or one that falls back to
        // /safe/.
        EXPECT_EQ(folder.MakeUniversalPath(name).GetPosixPath(), "");
    }
}

TEST(UniversalPathTest, APathOfBytesThatAreNotUTF8LeadsToNoFile) {
    // The refused rows are, in order, a lone Latin-1 byte, an overlong form of the slash, an
    // encoded surrogate, a value past U+10FFFF, a sequence that ends too early, and a bad byte in
    // the directory instead of the name.
    const struct {
        std::string bytes;
        bool utf8;
        const char16_t* shown;
    } cases[] = {
        {"/tmp/clinic-\xC3\xA9.tfp12", true, u"/tmp/clinic-\u00E9.tfp12"},
        {"/tmp/\xF0\x9F\x90\x95", true, u"/tmp/\U0001F415"},
        {"/tmp/clinic-\xE9.tfp12", false, u"/tmp/clinic-\\xE9.tfp12"},
        {"/tmp/\xC0\xAF", false, u"/tmp/\\xC0\\xAF"},
        {"/tmp/\xED\xA0\x80", false, u"/tmp/\\xED\\xA0\\x80"},
        {"/tmp/\xF4\x90\x80\x80", false, u"/tmp/\\xF4\\x90\\x80\\x80"},
        {"/tmp/\xE2\x82", false, u"/tmp/\\xE2\\x82"},
        {"/\xE9/x", false, u"/\\xE9/x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UniversalPath::ShowingBytes(c.bytes), unistring(c.shown)) << c.bytes;
        const UniversalPath path = UniversalPath::FromPosixPath(c.bytes);
        EXPECT_EQ(path.IsValid(), c.utf8) << c.bytes;
        EXPECT_EQ(path.GetPosixPath(), c.utf8 ? c.bytes : "");
        EXPECT_EQ(path.IsNotUTF8(), !c.utf8);
        EXPECT_EQ(path.GetShownFormat(), unistring(c.shown));
    }
    // Two names that differ in bytes that are not UTF-8 are not one path, nor that of the name with U+FFFD.
    const UniversalPath replaced = UniversalPath::FromPosixPath("/tmp/clinic-\xEF\xBF\xBD.tfp12");
    // U+FFFD written in the file name itself is ordinary UTF-8, so this path is valid.
    EXPECT_TRUE(replaced.IsValid());
    EXPECT_FALSE(UniversalPath::FromPosixPath("/tmp/clinic-\xE9.tfp12") == replaced);
}

TEST(UniversalPathTest, ListsSurviveTheirTextAndByteForms) {
    const unistring text = u"file:a.txt;tfnet:/h/db;$path";
    UniversalPathList list, read;
    UnistringToUniversalPathList(text, list, u';');
    unistring joined;
    UniversalPathListToUnistring(list, joined, u';');
    EXPECT_EQ(joined, text);

    // Lines may end in CR LF, CR or LF; blanks around an entry are dropped, and the empty line
    // between the two CRs adds no entry.
    TextToUniversalPathList(u" file:a.txt \r\ntfnet:/h/db\r\r$path\n", read);
    EXPECT_EQ(read, list);

    ByteBuffer bytes;
    ASSERT_FALSE(UniversalPathListToByteBuffer(list, bytes));
    ASSERT_FALSE(ByteBufferToUniversalPathList(bytes, read));
    EXPECT_EQ(read, list);
    // One byte less makes the read fail, and the list must come back empty although it held three
    // paths before the call.
    bytes.resize(bytes.size() - 1);
    EXPECT_TRUE(ByteBufferToUniversalPathList(bytes, read));
    EXPECT_TRUE(read.empty());
}

}  // namespace
}  // namespace Zelto
