#pragma once

#include <string>

#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/script/ScriptStepList.h"
#include "engine/script/ScriptStepListIter.h"
#include "support/engine/ScriptFixture.h"

namespace Zelto::Test {

/// Steps of one open script written into an object-transfer document of a chosen version and read back into the same
/// list.
class StepXMLFixture : public StepFixture {
protected:
    /// A new document whose root carries the version.
    void NewDocument(const unistring& version) {
        mXML = MakeRefCounted<TF_XML_Results>();
        mRoot = mXML->AddPeer(u"TFSaveAsXML", {});
        mXML->SetAttribute(u"version", version, mRoot);
    }

    /// The "Step" element of the step at `index`, written into the root.
    TF_XML_Result* Write(int index) { return mList->SerializeToXML(index, mXML, mRoot); }
    /// A new step of the list, read from the element.
    ScriptStep& Read(TF_XML_Result* element) {
        const int16_t index = mList->DeserializeFromXML(mXML, element, nullptr);
        EXPECT_GE(index, 0);
        return (*mList)[index];
    }
    /// The step at `index` written and read back as a new step.
    ScriptStep& RoundTrip(int index) { return Read(Write(index)); }

    /// The element and everything in it as text.
    std::string Render(const TF_XML_Result* element) const {
        auto copy = MakeRefCounted<TF_XML_Results>();
        copy->DuplicateNode(element, copy->AddPeer(u"R", {}));
        Text text;
        EXPECT_EQ(TF_XML().WriteBuffer(copy, text), Error::kNone);
        std::string rendered = text.GetString().ToUTF8();
        return rendered.substr(3, rendered.size() - 7);
    }

    TF_XML_Result* Child(const TF_XML_Result* element, std::u16string_view name) const {
        return mXML->GetNextChildByName(name, element);
    }
    std::string Attribute(const TF_XML_Result* element, std::u16string_view name) const {
        return mXML->GetAttribute(name, element).ToUTF8();
    }

    RefCountedObjPtr<TF_XML_Results> mXML;
    TF_XML_Result* mRoot = nullptr;
};

/// The two forms: documents below 2.0.0.0 take the older one.
inline constexpr const char16_t* kOlderVersion = u"1";
inline constexpr const char16_t* kNewerVersion = u"2.3.0.0";

}  // namespace Zelto::Test
