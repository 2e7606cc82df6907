#include "XMLFixture.h"
#include "engine/foundation/xml/TF_XSL.h"

#include <libxslt/xsltutils.h>

namespace Zelto {

namespace {

using Zelto::Test::ReadFile;

class XSLTest : public XMLFixture {
protected:
    static std::string Stylesheet(const std::string& body) {
        return "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform' "
               "xmlns:str='http://exslt.org/strings'><xsl:output method='text'/><xsl:template match='/'>" +
               body + "</xsl:template></xsl:stylesheet>";
    }
    bool Transform(const std::string& document, const std::string& stylesheet, const std::string& output = "out") {
        return mXSL.transform(FileWith("in.xml", document).GetCommandLineFormat(),
                              FileWith("in.xsl", stylesheet).GetCommandLineFormat(),
                              unistring((mFolder / output).string()));
    }

    const std::string mCopyText = Stylesheet("<xsl:value-of select='a'/><xsl:value-of select='a/@b'/>");
    TF_XSL mXSL;
};

TEST_F(XSLTest, AppliesExtensionsAndCollectsMessages) {
    EXPECT_TRUE(Transform("<a>x y z</a>",
                          Stylesheet("<xsl:message>hello</xsl:message><xsl:value-of select='str:tokenize(a)[2]'/>")));
    EXPECT_EQ(ReadFile(mFolder / "out"), "y");
    EXPECT_EQ(mXSL.errorText, u"hello\n");
}

/// An application's own handler of libxslt's messages, which counts them.
void CountMessage(void* count, const char*, ...) { ++*static_cast<int*>(count); }

// libxslt's hook for its messages is the process's: a transform takes it while it runs, and then gives it back to the
// application that had set it.
TEST_F(XSLTest, GivesTheApplicationItsHookForMessagesBack) {
    int count = 0;
    xsltSetGenericErrorFunc(&count, CountMessage);
    EXPECT_TRUE(Transform("<a>x</a>", mCopyText));
    EXPECT_FALSE(Transform("<a/>", "<broken"));
    EXPECT_EQ(xsltGenericError, CountMessage);
    EXPECT_EQ(xsltGenericErrorContext, &count);
    EXPECT_EQ(count, 0);
    xsltSetGenericErrorFunc(nullptr, nullptr);
}

TEST_F(XSLTest, WritesToExactlyThePathGiven) {
    const std::string folder = Repeat(std::string(200, 'd') + "/", 6);
    std::filesystem::create_directories(mFolder / folder);
    EXPECT_TRUE(Transform("<a>x</a>", mCopyText, folder + "50%25"));
    EXPECT_EQ(ReadFile(mFolder / folder / "50%25"), "x");
    EXPECT_FALSE(Transform("<a>x</a>", mCopyText, "missing/out"));
    EXPECT_FALSE(Transform("<a>x</a>", mCopyText, "/dev/full"));
}

TEST_F(XSLTest, ExplainsFailures) {
    EXPECT_FALSE(Transform("<a/>", "<broken"));
    EXPECT_TRUE(mXSL.errorText.contains(u'\r')) << mXSL.errorText;
    EXPECT_FALSE(Transform("<a/>", Stylesheet("<xsl:message terminate='yes'>stop</xsl:message>")));
    EXPECT_TRUE(mXSL.errorText.starts_with(u"stop")) << mXSL.errorText;
    for (const std::string& document : HostileDocuments()) {
        mXSL.errorText.clear();
        EXPECT_FALSE(Transform(document, mCopyText)) << document.substr(0, 50);
        EXPECT_FALSE(mXSL.errorText.empty());
    }
    EXPECT_FALSE(std::filesystem::exists(mFolder / "out"));
}

TEST_F(XSLTest, LoadsImportsButNoEntities) {
    FileWith("base.xsl", mCopyText);
    EXPECT_TRUE(Transform("<a>x</a>",
                          "<stylesheet version='1.0' xmlns='http://www.w3.org/1999/XSL/Transform'>"
                          "<import href='base.xsl'/></stylesheet>"));
    for (const std::string& document : PryingDocuments()) {
        EXPECT_FALSE(OpensSecret([&] {
            Transform(document, mCopyText);
            Transform("<a/>", document);
        })) << document;
    }
}

}  // namespace

}  // namespace Zelto
