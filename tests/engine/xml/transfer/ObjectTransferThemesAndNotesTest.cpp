/*
 * Checks the transfer helpers that need a real solution file: theme references, notes on the
 * relationship graph, picture keys, localised texts and calculations with renamed tables. The
 * fixture supplies that file along with one transfer object and one XML document, and each test
 * gets its own set. Theme tests write a reference into a new document and look it up again in the
 * same file's catalog, while the notes test commits its changes and reopens the file to see what
 * was stored.
 */
#include "basekit/text/DotStringsManager.h"
#include "datacore/calc/DBNameRemap.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/objects/GraphLayoutObjectStore.h"
#include "engine/layout/objects/buttons/ScriptStepButtonLayoutObject.h"
#include "engine/layout/objects/kinds/GraphicLayoutObject.h"
#include "engine/layout/objects/kinds/TextLayoutObject.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/theme/TFTheme.h"
#include "engine/theme/TFThemeCatalog.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferProcessingMode.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransfer_Calculation.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

#include "TransferRender.h"

#include <gtest/gtest.h>

namespace Zelto::Test {
namespace {

namespace OTU = ObjectTransferUtility;

struct ObjectTransferThemesAndNotesTest : testing::Test, SmallSolution {
    /// A document of the given grammar version, with an element to write into.
    TF_XML_Result* NewDocument(std::u16string_view version) {
        // There is one document per fixture and it is emptied here, so elements from an earlier
        // call no longer belong to it. The grammar version goes into the header, from where the
        // theme helpers can take it; that is why the tests choose it per document.
        xml.Reset();
        return xml.AddChild(u"Layout", {},
                            OTU::MakeXML2Header(xml, 12, unistring(version), u"test", nullptr, false, false, false));
    }

    TFThemeCatalog& Themes() const { return File().GetThemeCatalog(); }

    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Layouts, kCurrentXMLVersion, nullptr);
    TF_XML_Results xml;
};

TEST_F(ObjectTransferThemesAndNotesTest, ThemesAreDescribedUnlessEveryFileHasThem) {
    const TFTheme standard(Themes(), Themes().GetDefaultThemeKey());
    TF_XML_Result* layout = NewDocument(kXMLEngine_KQXML_Current_Version);
    const TF_XML_Result* written = OTU::EmbedThemeReference(transfer.get(), xml, layout, &standard);
    // The default theme is written in full. The id is its serial number in this file, and the UUID
    // is written as hex next to it.
    EXPECT_EQ(Render(written), "<LayoutThemeReference id=\"" + std::to_string(standard.GetKey().GetSerialKeyValue()) +
                                   "\" name=\"" + standard.GetName().ToUTF8() + "\" UUID=\"" +
                                   standard.GetUUID().ConvertToHex().ToUTF8() + "\" Base=\"" +
                                   standard.GetBaseThemeName().ToUTF8() + "\"></LayoutThemeReference>");
    EXPECT_EQ(OTU::ExtractThemeReference(transfer.get(), xml, layout, Themes()), standard.GetKey());

    // The classic theme gets a bare element without attributes, so nothing in the document says
    // which theme it was.
    HBAbstractKey classicKey;
    Must(Themes().GetClassicThemeKey(classicKey));
    const TFTheme classic(Themes(), classicKey);
    layout = NewDocument(kXMLEngine_KQXML_Current_Version);
    EXPECT_EQ(Render(OTU::EmbedThemeReference(transfer.get(), xml, layout, &classic)),
              "<LayoutThemeReference></LayoutThemeReference>");
    // An element without attributes reads as unknown, while a document with no such element reads
    // as null, which lets a caller tell the two apart. The version text in the next check is the
    // current one, so it is the absent element and not the grammar that makes the difference.
    EXPECT_EQ(OTU::ExtractThemeReference(transfer.get(), xml, layout, Themes()), KUnknown);
    EXPECT_EQ(OTU::ExtractThemeReference(transfer.get(), xml, NewDocument(u"2.3.0.0"), Themes()), KNull);
    EXPECT_EQ(OTU::EmbedThemeReference(transfer.get(), xml, layout, nullptr), nullptr);
}

TEST_F(ObjectTransferThemesAndNotesTest, ACustomThemeIsFoundByItsUUIDInNewerDocuments) {
    HBAbstractKey classicKey;
    Must(Themes().GetClassicThemeKey(classicKey));
    TFTheme custom(Themes(), classicKey);
    Must(custom.MakeCustom());
    Must(custom.Rename(u"Old Classic", true));
    // Reads the theme again by its key, so the checks below work on what the catalog holds and not
    // on the object that was just edited.
    const TFTheme stored(Themes(), custom.GetKey());
    // Stops the test here if the theme is not custom, since the checks below would then exercise
    // the path of a built-in theme.
    ASSERT_TRUE(stored.IsCustom());

    TF_XML_Result* layout = NewDocument(kXMLEngine_KQXML_Current_Version);
    const TF_XML_Result* written = OTU::EmbedThemeReference(transfer.get(), xml, layout, &stored);
    // The display name is an attribute that the default theme's reference above does not have.
    EXPECT_EQ(xml.GetAttribute(kXMLEngine_Display_Tag, written), stored.GetDisplayName());
    EXPECT_EQ(OTU::ExtractThemeReference(transfer.get(), xml, layout, Themes()), stored.GetKey());

    layout = NewDocument(u"1.0.0.0");
    EXPECT_EQ(Render(OTU::EmbedThemeReference(transfer.get(), xml, layout, &stored)),
              "<LayoutThemeReference></LayoutThemeReference>");
}

TEST_F(ObjectTransferThemesAndNotesTest, AnOwnersGraphNotesAreDeletedForGood) {
    const unistring owner = UUniqueID::GenerateAsHex();
    DBTableAliasCatalog& occurrences = File().GetTableAliasCatalog();
    Must(occurrences.Open());
    {
        GraphLayoutObjectStore notes(occurrences);
        notes.Load();
        for (int i = 0; i < 3; ++i) notes.GetRoot().AddNew<TextLayoutObject>();
        const auto objects = notes.GetRoot().GetPreorderList();
        // The first and the third note get the owner and the middle one stays free, so the
        // deletion has to pick notes by owner and step over one in between.
        notes.SetOwnerID(objects[0]->GetKey(), owner);
        notes.SetOwnerID(objects[2]->GetKey(), owner);
        Must(notes.Save());
    }
    Must(occurrences.Commit());

    // The owner is passed in lower case to show that the hex letters are compared without regard
    // to case. The helper reports whether it deleted something, and its changes still need the
    // caller's commit.
    EXPECT_TRUE(OTU::DeleteJoinGraphNotes(occurrences, owner.Lowercased()));
    Must(occurrences.Commit());
    // The same owner has no notes left after the commit, so the result is false, and the catalog
    // is then aborted because there is nothing to store.
    EXPECT_FALSE(OTU::DeleteJoinGraphNotes(occurrences, owner));
    occurrences.Abort();

    // The count is taken after reopening the file, so it reflects stored data: 3 notes less the 2
    // owned ones leave 1.
    GraphLayoutObjectStore notes(Reopen().GetTableAliasCatalog());
    notes.Load();
    EXPECT_EQ(notes.GetObjectCount(), 1u);
}

// The two keys differ so that a mix-up would show. The objects stand alone and belong to no
// layout, as the helper needs just the key they carry; an object kind without a picture gives the
// unknown key.
TEST_F(ObjectTransferThemesAndNotesTest, GraphicsAndButtonsNameTheirPictures) {
    GraphicLayoutObject graphic;
    graphic.SetLibraryKey(HBAbstractKey(12));
    ScriptStepButtonLayoutObject button;
    button.SetLibraryKey(HBAbstractKey(13));
    TextLayoutObject text;
    EXPECT_EQ(OTU::GetLibraryKeyFromObject(graphic), HBAbstractKey(12));
    EXPECT_EQ(OTU::GetLibraryKeyFromObject(button), HBAbstractKey(13));
    EXPECT_EQ(OTU::GetLibraryKeyFromObject(text), KUnknown);
}

TEST_F(ObjectTransferThemesAndNotesTest, TextsAreLocalisedOnlyWithAStringsManager) {
    EXPECT_EQ(OTU::GetLocalizedTextIfNeeded(transfer.get(), u"Hello", kDotStringsLayoutObject, kDotStringsText),
              u"Hello");
    // An empty manager is enough to switch localisation on: the result is then a key joined from
    // the object kind, the property and the text itself. Texts of only dashes or only blanks stay
    // as they are.
    transfer->SetStringsManager(std::make_shared<DotStringsManager>());
    const struct {
        std::u16string_view text;
        std::u16string_view localized;
    } cases[] = {
        {u"Hello", u"LayoutObject.Text.Hello"},
        {u"-", u"-"},
        {u"--", u"--"},
        {u"  ", u"  "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            OTU::GetLocalizedTextIfNeeded(transfer.get(), unistring(c.text), kDotStringsLayoutObject, kDotStringsText),
            c.localized)
            << unistring(c.text);
    }
    // The transfer still has its strings manager at this point, so it is the processing mode alone
    // that keeps the text unlocalised. A null transfer, checked last, also returns the text as it
    // came.
    DynTempXML_ProcessingInfo info{.processingMode = ObjectTransferProcessingMode::kSnippetOther};
    transfer->SetProcessingInfo(&info);
    EXPECT_EQ(OTU::GetLocalizedTextIfNeeded(transfer.get(), u"Hello", kDotStringsLayoutObject, kDotStringsText),
              u"Hello");
    EXPECT_EQ(OTU::GetLocalizedTextIfNeeded(nullptr, u"Hello", kDotStringsLayoutObject, kDotStringsText), u"Hello");
}

/// Names of another file: its table "Clients" is "Customers" here.
struct ClientsRemap : DBTableFieldNameRemap {
    // Changes the name in place and leaves it untouched when it does not match, so names that are
    // the same in both files pass through.
    void RemapTableName(unistring& name) const override {
        if (name.CaseInsensitiveEqual(u"Clients")) name = u"Customers";
    }
    // The table key is ignored, so Town becomes City whatever table the field belongs to.
    void RemapFieldName(const HBSerialKey<5>&, unistring& name) const override {
        if (name.CaseInsensitiveEqual(u"Town")) name = u"City";
    }
};

TEST_F(ObjectTransferThemesAndNotesTest, ARemapRenamesBeforeTheTextIsParsed) {
    const ClientsRemap remap;
    // The text is both input and output. Table and field are renamed separately, the line feed
    // becomes a carriage return, and the blank after the ampersand is kept.
    unistring text = u"Clients::Town\n& 1";
    ObjectTransfer_Calculation::DeserializeFromXML(text, File().GetTableAliasCatalog(), KUnknown, true, true, &remap,
                                                   transfer.get());
    EXPECT_EQ(text, u"Customers::City\r& 1");
}

}  // namespace
}  // namespace Zelto::Test
