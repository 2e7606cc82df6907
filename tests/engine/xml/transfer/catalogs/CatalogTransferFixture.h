#pragma once

// A source file with a small solution, an empty destination file, and the way the template director drives a catalog
// transfer member by member: writing the members last first under a catalog element, and reading each member element
// through a member of the destination catalog.

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "basekit/text/Text.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/resource/DBLogger.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/template/DynTempXML_ProcessingInfo.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferXMLVersion.h"
#include "engine/xml/transfer/TransferFixture.h"
#include "engine/xml/transfer/TransferTestSupport.h"
#include "support/engine/SolutionBuilder.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

/// Keeps every message entry it is given.
class RecordingLogger : public DBLogger {
public:
    struct Entry {
        ResourceId message;
        int code;
        std::vector<unistring> parameters;
    };
    void LogMessageEntry(ResourceId message, int code, const std::vector<unistring>& parameters) override {
        entries.push_back({message, code, parameters});
    }
    std::vector<Entry> entries;
};

struct CatalogTransferFixture : testing::Test, SmallSolution {
    /// A transfer of the factory for the destination or the source catalog, with the recording logger.
    std::unique_ptr<ObjectTransferBase> MakeTransfer(uint16_t type, DBCatalog& catalog, DBCatalog* second = nullptr,
                                                     const ObjectTransferXMLVersion& version = kCurrentXMLVersion) {
        std::unique_ptr<ObjectTransferBase> transfer =
            ObjectTransferServicesBase::CREATE(type, version, nullptr, logger);
        EXPECT_TRUE(transfer);
        transfer->SetCatalogs(&catalog, second);
        return transfer;
    }

    /// The members written under a catalog element named `catalogTag`, in a document of the version.
    std::string WriteMembers(IObjectTransfer& transfer, DBCatalog& catalog, const std::vector<HBAbstractKey>& keys,
                             const char16_t* catalogTag, const char16_t* version = u"2.3.0.0") {
        auto tree = MakeRefCounted<TF_XML_Results>();
        TF_XML_Result* root = tree->AddPeer(u"TFObjectTransfer", {});
        tree->SetAttribute(u"version", version, root);
        TF_XML_Result* element = tree->AddChild(catalogTag, {}, root);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
            transfer.SetCatalogMemberKey(&*key);
            catalog.MakeMember(*key)->CallSerializeToXML(*tree, element, &transfer);
        }
        return Render(tree);
    }

    /// Reads every member element below the first element of the root, as the director does.
    /// The document read, which a transfer's replay still names its places in.
    static RefCountedObjPtr<TF_XML_Results> ReadMembers(IObjectTransfer& transfer, DBCatalog& catalog,
                                                        const std::string& document) {
        auto tree = Parse(document);
        TF_XML_Result* element = tree->GetFirstChild(tree->GetNextPeer(nullptr));
        for (TF_XML_Result* member = tree->GetFirstChild(element); member; member = member->next) {
            catalog.MakeMember(KUnknown)->CallDeserializeFromXML(*tree, member, &transfer);
        }
        return tree;
    }

    /// The first member element of the document, for Replace.
    struct ParsedMember {
        RefCountedObjPtr<TF_XML_Results> tree;
        TF_XML_Result* element;
    };
    static ParsedMember FirstMember(const std::string& document) {
        ParsedMember parsed{Parse(document), nullptr};
        parsed.element = parsed.tree->GetFirstChild(parsed.tree->GetFirstChild(parsed.tree->GetNextPeer(nullptr)));
        return parsed;
    }

    static std::string Render(const RefCountedObjPtr<TF_XML_Results>& tree) { return Rendered(tree); }
    static RefCountedObjPtr<TF_XML_Results> Parse(const std::string& bytes) { return TransferFixture::Parse(bytes); }
    /// The document with the content and attributes of every "UUID" element, and the value of every "UUID"
    /// attribute, dropped: they differ from run to run.
    static std::string WithoutUUIDs(const std::string& document) {
        static const std::regex element("<UUID[^>]*>[^<]*</UUID>");
        static const std::regex attribute(" UUID=\"[^\"]*\"");
        return std::regex_replace(std::regex_replace(document, element, "<UUID/>"), attribute, " UUID=\"\"");
    }

    /// Writes the members of the source catalog and reads them into the destination catalog, which is opened around
    /// the read. `configure` sets up both transfers; the destination's keys are gathered in `pasted`.
    std::unique_ptr<ObjectTransferBase> CopyMembers(uint16_t type, DBCatalog& from, DBCatalog& to,
                                                    const std::vector<HBAbstractKey>& keys, const char16_t* catalogTag,
                                                    const std::function<void(ObjectTransferBase&)>& configure = {}) {
        const auto writer = MakeTransfer(type, from);
        if (configure) configure(*writer);
        const std::string document = WriteMembers(*writer, from, keys, catalogTag);
        auto reader = MakeTransfer(type, to);
        if (configure) configure(*reader);
        reader->SetKeys(&pasted);
        EXPECT_FALSE(to.Open());
        ReadMembers(*reader, to, document);
        EXPECT_FALSE(to.Commit());
        return reader;
    }
    /// The source's tables but the one that every new file has, copied to the destination without their fields.
    std::vector<HBAbstractKey> CopyTables();

    /// Sets the processing mode of the transfer's processing information.
    void SetMode(IObjectTransfer& transfer, uint32_t mode) {
        info.processingMode = mode;
        transfer.SetProcessingInfo(&info);
    }

    EngineDatabase destination;
    std::vector<HBAbstractKey> pasted;
    std::shared_ptr<RecordingLogger> logger = std::make_shared<RecordingLogger>();
    DynTempXML_ProcessingInfo info{};
};

}  // namespace Zelto::Test
