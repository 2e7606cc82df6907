#pragma once

// Copying steps of one file as classic XML text and pasting them into a script of another, as the clipboard does.

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "../ClassicFixture.h"
#include "basekit/text/Text.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/classic/ItemImportEventLogger.h"
#include "engine/xml/classic/steps/XMLIScriptStep.h"
#include "engine/xml/classic/steps/XMLScriptStep.h"
#include "support/datacore/SchemaBuilder.h"
#include "support/engine/ScriptFixture.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

/// Keeps each line of the import log as "item|code|text".
struct StepLog : ItemImportEventLogger {
    void LogString(const unistring& text, int code) override {
        lines += GetCurrentItem().ToUTF8() + "|" + std::to_string(code) + "|" + text.ToUTF8() + "\n";
    }
    std::string lines;
};

/// What a step keeps: its record and every value of its first slots. Two steps of two files are equal when they hold
/// the same. A number that is not stored reads as 0, and whether a choice was made shows in the choice itself.
struct StoredStep {
    int16_t signedId = 0;
    int16_t externalId = 0;
    uint32_t flags = 0;
    std::map<int, std::string> calculations;
    std::map<int, std::string> texts;
    std::map<int, int64_t> numbers;
    std::map<int, int32_t> listValues;
    std::string paths;
    std::string blob;

    static constexpr int16_t kSlots = 64;

    StoredStep(const ScriptStep& step, const DBCatalogItemList& list) {
        signedId = step.GetSignedID();
        externalId = step.GetExternalID();
        flags = step.GetFlags() & ~StepFlag::kChoice;
        for (int16_t slot = 0; slot < kSlots; ++slot) {
            unistring text;
            if (!step.GetCalculationString(list, text, slot) && !text.empty()) calculations[slot] = text.ToUTF8();
            if (const unistring stored = step.GetTextData(list, slot); !stored.empty()) texts[slot] = stored.ToUTF8();
            if (const auto number = step.GetNumericData<int64_t>(list, slot)) numbers[slot] = number;
            int32_t value = 0;
            if (!step.GetListValue(list, slot, value)) listValues[slot] = value;
        }
        std::vector<UniversalPath> list0;
        step.GetUniversalPathList(list, list0, 0, false);
        for (const UniversalPath& path : list0) paths += path.GetUserEntryFormat().ToUTF8() + ";";
        const ByteBuffer bytes = step.GetBlob(list);
        blob.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    }

    bool operator==(const StoredStep&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const StoredStep& step) {
    out << "{id " << step.signedId << " ext " << step.externalId << " flags 0x" << std::hex << step.flags << std::dec;
    for (const auto& [slot, text] : step.calculations) out << " calc" << slot << "=" << text;
    for (const auto& [slot, text] : step.texts) out << " text" << slot << "=" << text;
    for (const auto& [slot, number] : step.numbers) out << " num" << slot << "=" << number;
    for (const auto& [slot, value] : step.listValues) out << " list" << slot << "=" << value;
    return out << " paths=" << step.paths << " blob=" << step.blob.size() << "}";
}

/// A hand-written step of the given id holding `children`.
inline std::string StepWith(int id, const std::string& children) {
    return "<Step enable=\"True\" id=\"" + std::to_string(id) + "\">" + children + "</Step>";
}

/// The first element of that name in a written document, or "" when there is none.
inline std::string ElementOf(const std::string& document, const std::string& name) {
    const size_t start = document.find("<" + name);
    if (start == std::string::npos) return {};
    const std::string end = "</" + name + ">";
    return document.substr(start, document.find(end, start) + end.size() - start);
}

/// Steps are made in a script of the fixture's file and pasted into a script of a second file.
class StepXMLTest : public StepFixture {
protected:
    void SetUp() override {
        StepFixture::SetUp();
        mPasted = std::make_unique<TFScript>(mOther->GetScriptCatalog());
        ASSERT_EQ(mPasted->Create(), Error::kNone);
        mPastedSteps = mPasted->GetStepList();
    }

    ScriptStepList& Pasted() { return *mPastedSteps; }

    /// The step as the text of a document of its own.
    std::string Write(const ScriptStep& step, bool withStepText = false, bool forButton = false) {
        auto tree = MakeRefCounted<TF_XML_Results>(16);
        RefCountedObjPtr<DBCatalogItemList> items(mList);
        XMLScriptStep::GenerateScriptStep(tree, nullptr, items, step, false, withStepText, forButton);
        return WriteDocument(tree);
    }

    /// Reads a document's first element into a new step of the other file's script.
    ScriptStep& Read(const std::string& document, DBError* error = nullptr, ItemImportEventLogger* log = nullptr) {
        auto tree = ParseDocument(document);
        ScriptStepList& list = Pasted();
        ScriptStep& step = list[list.Add(StepId::kComment, false)];
        step.SetId(StepId::kNone);
        RefCountedObjPtr<DBCatalogItemList> items(&list);
        XMLIScriptStep reader(tree, tree->GetNextPeer(nullptr), items, step, nullptr, log);
        const DBError result = reader.Import();
        if (error) *error = result;
        return step;
    }

    /// Copies the step into the other file, and tells what it holds there.
    StoredStep Paste(const ScriptStep& step, DBError* error = nullptr, ItemImportEventLogger* log = nullptr) {
        const ScriptStep& pasted = Read(Write(step), error, log);
        return StoredStep(pasted, Pasted());
    }

    StoredStep Stored(const ScriptStep& step) const { return StoredStep(step, *mList); }
    StoredStep StoredPasted(const ScriptStep& step) { return StoredStep(step, Pasted()); }

    /// The same step, written from the other file.
    std::string WritePasted(const ScriptStep& step) {
        auto tree = MakeRefCounted<TF_XML_Results>(16);
        RefCountedObjPtr<DBCatalogItemList> items(&Pasted());
        XMLScriptStep::GenerateScriptStep(tree, nullptr, items, step, false, false, false);
        return WriteDocument(tree);
    }

    EngineDatabase mOther;
    std::unique_ptr<TFScript> mPasted;
    ScriptStepListIter mPastedSteps;
};

/// A hand-written "Step" element of the id, enabled, around the children.
inline std::string StepDocument(int id, const std::string& children) {
    return "<Step enable=\"True\" id=\"" + std::to_string(id) + "\">" + children + "</Step>";
}

/// The first element of exactly that name in the document, whole; "" when there is none.
inline std::string ElementNamed(const std::string& document, const std::string& name) {
    size_t start = document.find("<" + name);
    while (start != std::string::npos && document[start + name.size() + 1] != '>' &&
           document[start + name.size() + 1] != ' ') {
        start = document.find("<" + name, start + 1);
    }
    if (start == std::string::npos) return {};
    const std::string end = "</" + name + ">";
    return document.substr(start, document.find(end, start) + end.size() - start);
}

/// Both files have a table "Items" with a field "Name", under other keys in the other file.
class StepFieldTest : public StepXMLTest {
protected:
    void SetUp() override {
        StepXMLTest::SetUp();
        mField = AddField(u"Name");
        const HBAbstractKey items = AddTable(mOther.File(), u"Items");
        Zelto::Test::AddField(mOther.File(), items, u"Spare");
        mOtherField = Zelto::Test::AddField(mOther.File(), items, u"Name");
    }

    DBFieldSpec mField;
    DBFieldSpec mOtherField;
};

}  // namespace Zelto::Test
