/*
 * Sends base directory entries through XML from a source file to a destination file, and checks
 * which ids, paths and relative flags arrive. Entries are created in the source, copied to a
 * document string and pasted from it, so a test can also paste one document several times or
 * supply handwritten XML. The keys of pasted entries gather in `pasted`, and refusals are seen
 * through the recording logger. Replace is tested apart from this path, on the source catalog
 * itself, and the check of XML characters needs no file content at all.
 */
#include "datacore/schema/sources/DBBaseDirectoryCatalog.h"
#include "datacore/schema/sources/DBBaseDirectoryEntry.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"
#include "engine/xml/transfer/catalogs/ObjectTransferBaseDirectory.h"

namespace Zelto::Test {
namespace {

struct BaseDirectoryTransferTest : CatalogTransferFixture {
    HBAbstractKey AddEntry(const unistring& path, bool relative) {
        uint32_t id = 0;
        // The catalog chooses the id and hands it back through the last argument; the key is built
        // from that number.
        Must(File().GetBaseDirectoryCatalog().CreateNewEntry(path, relative, id));
        return HBInt32Key(id);
    }
    std::string Copy(const std::vector<HBAbstractKey>& keys) {
        const auto transfer = MakeTransfer(kObjectTransferType_BaseDirectories, File().GetBaseDirectoryCatalog());
        return WriteMembers(*transfer, File().GetBaseDirectoryCatalog(), keys, u"BaseDirectoryCatalog");
    }
    // The transfer is returned after the read so that a test can look at the state it was left in.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document,
                                              uint32_t mode = ObjectTransferProcessingMode::kCopyPaste) {
        auto transfer = MakeTransfer(kObjectTransferType_BaseDirectories, Directories());
        SetMode(*transfer, mode);
        transfer->SetKeys(&pasted);
        ReadMembers(*transfer, Directories(), document);
        return transfer;
    }
    DBBaseDirectoryCatalog& Directories() const { return destination->GetBaseDirectoryCatalog(); }
    DBBaseDirectoryEntry Pasted(const HBAbstractKey& key) const { return DBBaseDirectoryEntry(Directories(), key); }
};

TEST_F(BaseDirectoryTransferTest, EntriesKeepTheirIdsPathsAndRelativeness) {
    const HBAbstractKey relative = AddEntry(u"Media/Photos/", true);
    const HBAbstractKey absolute = AddEntry(u"/srv/archive/", false);
    const std::string document = Copy({relative, absolute});
    const auto transfer = Paste(document);
    EXPECT_EQ(pasted, (std::vector<HBAbstractKey>{relative, absolute}));
    // Reading leaves the transfer without a member key, even though two entries have just gone
    // through it.
    EXPECT_EQ(transfer->GetCatalogMemberKey(), KNull);

    destination.Reopen();
    EXPECT_EQ(Pasted(relative).GetName(), u"Media/Photos/");
    EXPECT_TRUE(Pasted(relative).GetRelative());
    EXPECT_EQ(Pasted(absolute).GetName(), u"/srv/archive/");
    EXPECT_FALSE(Pasted(absolute).GetRelative());
    EXPECT_EQ(Pasted(absolute).GetUUID(false),
              DBBaseDirectoryEntry(File().GetBaseDirectoryCatalog(), absolute).GetUUID(true));

    // The whole text is compared, so the order of the attributes and the empty tag list count as
    // part of the format too.
    EXPECT_EQ(WithoutUUIDs(Copy({relative})),
              "<TFObjectTransfer version=\"2.3.0.0\"><BaseDirectoryCatalog>"
              "<BaseDirectory name=\"Media/Photos/\" id=\"" +
                  std::to_string(HBInt32Key(relative).GetValue()) +
                  "\" relativeTo=\"True\"><UUID/><TagList></TagList></BaseDirectory>"
                  "</BaseDirectoryCatalog></TFObjectTransfer>");
}

TEST_F(BaseDirectoryTransferTest, OnlyTrueInAnyCaseMakesAnEntryRelative) {
    // Entry 40 is relative because the case of the word does not matter, 41 is not because "yes"
    // is not "true", and 42 is not because the attribute is absent. The id of the last one starts
    // with a space and is still read as 43.
    Paste(
        "<R><BaseDirectoryCatalog>"
        "<BaseDirectory id=\"40\" name=\"a/\" relativeTo=\"TRUE\"/>"
        "<BaseDirectory id=\"41\" name=\"b/\" relativeTo=\"yes\"/>"
        "<BaseDirectory id=\"42\" name=\"c/\"/>"
        "<BaseDirectory id=\" 43\" name=\"d/\" relativeTo=\"true\"/>"
        "</BaseDirectoryCatalog></R>");
    ASSERT_EQ(pasted.size(), 4u);
    EXPECT_TRUE(Pasted(HBInt32Key(40)).GetRelative());
    EXPECT_FALSE(Pasted(HBInt32Key(41)).GetRelative());
    EXPECT_FALSE(Pasted(HBInt32Key(42)).GetRelative());
    EXPECT_TRUE(Pasted(HBInt32Key(43)).GetRelative());
}

TEST_F(BaseDirectoryTransferTest, APastedNameIsNeverChanged) {
    const HBAbstractKey entry = AddEntry(u"Media/", true);
    const std::string document = Copy({entry});
    Paste(document);
    // The same document is pasted again in another mode, which may add a second entry or refuse
    // it; the loop below accepts both results.
    Paste(document, ObjectTransferProcessingMode::kAddonInstall);
    // The second entry either shares the name or is refused; it is never renamed.
    for (const HBAbstractKey& key : Directories().GetMemberKeys()) {
        // A name made unique by adding to it, such as "Media/ 2", would start with "Media" without
        // being "Media/" and so fail here.
        const unistring name = Directories().GetMemberName(key);
        EXPECT_FALSE(name.starts_with(u"Media") && name != u"Media/") << name.ToUTF8();
    }
    // Under its own id it is refused as a clash.
    Paste(document);
    // The last log entry is the one compared, since the paste before it may have logged something
    // as well.
    ASSERT_FALSE(logger->entries.empty());
    EXPECT_EQ(logger->entries.back().message, (ResourceId{165, 12}));
}

TEST_F(BaseDirectoryTransferTest, ReplaceRewritesTheEntryOfKeyB) {
    const HBAbstractKey entry = AddEntry(u"Media/", true);
    const HBAbstractKey other = AddEntry(u"Other/", false);
    ObjectTransferBaseDirectory replacer;
    replacer.SetCatalogs(&File().GetBaseDirectoryCatalog(), nullptr);
    auto parsed = FirstMember(Copy({entry}));
    // Without a key to replace, Replace gives -1 and has no entry to write to. The second argument
    // of SetReplacementMode names that entry.
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    replacer.SetReplacementMode(nullptr, &other);
    parsed.tree->SetAttribute(u"name", u"Renamed/", parsed.element);
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    // The entry was "Other/" and not relative. It takes the changed name and also the relative
    // flag, which comes from the document of "Media/".
    const DBBaseDirectoryEntry replaced(File().GetBaseDirectoryCatalog(), other);
    EXPECT_EQ(replaced.GetName(), u"Renamed/");
    EXPECT_TRUE(replaced.GetRelative());

    // An entry that is not there is no failure; a refused name is.
    const HBInt32Key missing(999);
    replacer.SetReplacementMode(nullptr, &missing);
    EXPECT_TRUE(replacer.Replace(*parsed.tree, parsed.element).IsOK());
    replacer.SetReplacementMode(nullptr, &other);
    // The refused name gives -1, and the entry keeps "Renamed/" from the successful replace above.
    parsed.tree->SetAttribute(u"name", u"", parsed.element);
    EXPECT_EQ(replacer.Replace(*parsed.tree, parsed.element).GetNumber(), -1);
    EXPECT_EQ(DBBaseDirectoryEntry(File().GetBaseDirectoryCatalog(), other).GetName(), u"Renamed/");
}

TEST_F(BaseDirectoryTransferTest, XMLCharactersAreThoseOfXML10) {
    // The two lists meet at the edges of the allowed ranges: 0x001F is refused and 0x0020
    // accepted, 0xD7FF accepted and 0xD800 refused, 0xDFFF refused and 0xE000 accepted, 0xFFFD
    // accepted and 0xFFFE refused. Surrogates are refused because each UTF-16 unit is judged
    // alone.
    for (const char16_t c : {0x0000, 0x0008, 0x000B, 0x001F, 0xD800, 0xDFFF, 0xFFFE, 0xFFFF}) {
        EXPECT_FALSE(ObjectTransferBaseDirectory::IsValidUnicodeChar(c)) << int(c);
    }
    for (const char16_t c : {0x0009, 0x000A, 0x000D, 0x0020, 0xD7FF, 0xE000, 0xFFFD}) {
        EXPECT_TRUE(ObjectTransferBaseDirectory::IsValidUnicodeChar(c)) << int(c);
    }
}

}  // namespace
}  // namespace Zelto::Test
