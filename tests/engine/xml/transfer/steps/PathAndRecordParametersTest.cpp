#include <vector>

#include "StepXMLFixture.h"
#include "basekit/io/UniversalPath.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/SolutionBuilder.h"

namespace Zelto::Test {
namespace {

using enum StepId;

class PathAndRecordParametersTest : public StepXMLFixture {
protected:
    std::string Calculation(const ScriptStep& step, int16_t slot) const {
        unistring text;
        step.GetCalculationString(*mList, text, slot);
        return text.ToUTF8();
    }
    ScriptStep& CopyThrough(const char16_t* version, int index) {
        NewDocument(version);
        return RoundTrip(index);
    }
    static std::vector<UniversalPath> Paths(std::initializer_list<const char16_t*> texts) {
        std::vector<UniversalPath> paths;
        for (const char16_t* text : texts) paths.push_back(UniversalPath::FromUserEntryFormat(text));
        return paths;
    }
    std::vector<unistring> PathTexts(const ScriptStep& step) const {
        std::vector<UniversalPath> paths;
        step.GetUniversalPathList(*mList, paths, 0, false);
        std::vector<unistring> texts;
        for (const UniversalPath& path : paths) texts.push_back(path.GetUserEntryFormat());
        return texts;
    }
};

TEST_F(PathAndRecordParametersTest, FilePathsComeBackInBothForms) {
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        ScriptStep& insert = AddStep(kInsertAudioVideo, true);
        insert.SetUniversalPathList(*mList, Paths({u"file:clips/a.mov", u"file:clips/b.mov"}), 0);
        insert.SetFlag(StepFlag::kPath | StepFlag::kStoreReference | StepFlag::kAutoOpen, true);
        const ScriptStep original = insert;
        const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
        EXPECT_EQ(PathTexts(copy), PathTexts(original)) << unistring(version).ToUTF8();
        EXPECT_EQ(copy.GetFlags(), original.GetFlags());
    }
    // Without paths the step writes none.
    ScriptStep& none = AddStep(kInsertAudioVideo, true);
    none.SetFlag(StepFlag::kPath, false);
    NewDocument(kNewerVersion);
    const TF_XML_Result* parameters = Child(Write(mList->GetCount() - 1), u"ParameterValues");
    EXPECT_EQ(mXML->GetNextPeerByAttributeValue(u"type", u"UniversalPathList", parameters), nullptr);
}

TEST_F(PathAndRecordParametersTest, PersistentDataComesBackInBothForms) {
    namespace Slot = StepSlot::SetPersistentData;
    for (const char16_t* version : {kOlderVersion, kNewerVersion}) {
        for (const bool remove : {false, true}) {
            ScriptStep& store = AddStep(kSetPersistentData, true);
            store.SetTextData(*mList, u"Prefs", 0);
            SetFormula(store, Slot::kInstanceID, u"\"one\"");
            if (remove) {
                store.SetFlag(StepFlag::SetPersistentData::kDelete, true);
            } else {
                SetFormula(store, Slot::kValue, u"\"dark\"");
            }
            const ScriptStep& copy = CopyThrough(version, mList->GetCount() - 1);
            EXPECT_EQ(copy.GetTextData(*mList, 0), u"Prefs");
            EXPECT_EQ(Calculation(copy, Slot::kInstanceID), "\"one\"");
            EXPECT_EQ(copy.Has(StepFlag::SetPersistentData::kDelete), remove);
            EXPECT_EQ(Calculation(copy, Slot::kValue), remove ? "" : "\"dark\"") << unistring(version).ToUTF8();
        }
    }
}

TEST_F(PathAndRecordParametersTest, PDFFileStepsKeepTheirFileOrTarget) {
    namespace Slot = StepSlot::PDFFile;
    ScriptStep& append = AddStep(kAppendPDFFile, true);
    append.SetListValue(*mList, Slot::kSaveType, 0);
    append.SetUniversalPathList(*mList, Paths({u"file:out/report.pdf"}), 0);
    append.SetFlag(StepFlag::kPath | StepFlag::kCreateDirectories | StepFlag::PDFFile::kPassword, true);
    SetFormula(append, Slot::kPassword, u"\"secret\"");
    const ScriptStep& appended = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    EXPECT_EQ(PathTexts(appended), std::vector<unistring>{u"file:out/report.pdf"});
    EXPECT_TRUE(appended.Has(StepFlag::kCreateDirectories | StepFlag::PDFFile::kPassword));
    EXPECT_EQ(Calculation(appended, Slot::kPassword), "\"secret\"");

    ScriptStep& close = AddStep(kClosePDFFile, true);
    close.SetListValue(*mList, Slot::kSaveType, 1);
    close.SetFieldSpec(DBFieldSpec::Variable());
    close.SetTextData(*mList, u"$pdf", ScriptStep::kTargetVariableSlot);
    SetFormula(close, Slot::kFileName, u"\"Report.pdf\"");
    NewDocument(kNewerVersion);
    const std::string written = Render(Child(Write(mList->GetCount() - 1), u"ParameterValues"));
    EXPECT_NE(written.find("type=\"SaveTo\""), std::string::npos);
    EXPECT_EQ(written.find("UniversalPathList"), std::string::npos);
    const ScriptStep& closed = CopyThrough(kNewerVersion, mList->GetCount() - 1);
    EXPECT_EQ(closed.GetListValueOr(*mList, Slot::kSaveType, -1), 1);
    EXPECT_EQ(closed.GetTextData(*mList, ScriptStep::kTargetVariableSlot), u"$pdf");
    EXPECT_EQ(Calculation(closed, Slot::kFileName), "\"Report.pdf\"");
}

TEST_F(PathAndRecordParametersTest, ARecordListKeepsItsLayoutAndRecords) {
    const HBAbstractKey layout = AddLayout(mDatabase.File(), u"Picked", AddTable(mDatabase.File(), u"People"));
    ScriptStep& list = AddStep(kGoToRecordList, true);
    list.SetExternalID(5);
    list.SetLayoutKey(layout);
    list.SetListValue(*mList, ScriptStep::kAnimationSlot, 2);
    SetFormula(list, StepSlot::Layout::kRecordList, u"\"1\\r2\"");
    const ScriptStep& copy = CopyThrough(kNewerVersion, 0);
    EXPECT_EQ(copy.GetReferenceKey(), layout);
    EXPECT_EQ(copy.GetListValueOr(*mList, ScriptStep::kAnimationSlot, -1), 2);
    EXPECT_EQ(Calculation(copy, StepSlot::Layout::kRecordList), "\"1\\r2\"");
}

}  // namespace
}  // namespace Zelto::Test
