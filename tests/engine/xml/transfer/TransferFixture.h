#pragma once

// A small solution on a real file, a document with a root to write into, and a transfer object to write with.

#include <memory>
#include <string>

#include "basekit/text/Text.h"
#include "datacore/file/DBSession.h"
#include "datacore/schema/sources/DBFileReference.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

struct TransferFixture : testing::Test, SmallSolution {
    /// The document as text, from its root on.
    std::string Document() const {
        Text text;
        EXPECT_FALSE(TF_XML().WriteBuffer(tree, text));
        return text.GetString().ToUTF8();
    }
    /// Parses text into a new document, as a paste does.
    static RefCountedObjPtr<TF_XML_Results> Parse(const std::string& bytes) {
        TF_XML xml;
        const auto parser = xml.GetParser(TF_XML_Parser::kDOM);
        const auto settings = parser->GetSettings();
        settings->SetOption(TF_XML_Settings::kElementsOnly | TF_XML_Settings::kDropBlanks, true);
        EXPECT_FALSE(parser->Initialize(settings));
        auto parsed = MakeRefCounted<TF_XML_Results>();
        EXPECT_FALSE(parser->GetResults(parser->GetInputSource(bytes.data(), bytes.size()), parsed)) << bytes;
        return parsed;
    }
    /// Another database file, and this file's data source for it.
    struct OtherFile {
        HBAbstractKey reference;
        std::shared_ptr<DBFileUser> file;
        TFFileUser& operator*() const { return static_cast<TFFileUser&>(*file); }
    };
    OtherFile AddOtherFile(const unistring& name) {
        OtherFile other;
        const UniversalPath path = UniversalPath::FromUserEntryFormat(Path().GetUserEntryFormat() + u"." + name);
        Must(Session().CreateFileUser(path, Locale(), other.file));
        other.reference = AddDataSource(name, path.GetUserEntryFormat());
        return other;
    }
    HBAbstractKey AddDataSource(const unistring& name, const unistring& paths) {
        DBFileReference reference(File(), KUnknown);
        Must(reference.Create());
        Must(reference.SetName(name));
        Must(reference.SetUniversalPathListFromString(paths));
        Must(reference.Commit());
        return reference.GetKey();
    }

    /// Makes the document one of that grammar version.
    void SetVersion(const char16_t* version) { tree->SetAttribute(u"version", version, root); }

    RefCountedObjPtr<TF_XML_Results> tree = MakeRefCounted<TF_XML_Results>();
    TF_XML_Result* root = tree->AddPeer(u"Root", {});
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_Fields, kCurrentXMLVersion, nullptr);
};

}  // namespace Zelto::Test
