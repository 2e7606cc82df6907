#pragma once

// A second file with the schema of the first, whose occurrences, fields and script stand for the first file's as if
// they had been pasted from there, and the way the template director copies one layout and pastes it member by member.

#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "datacore/schema/DBField.h"
#include "datacore/schema/DBTableAlias.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/script/TFScript.h"
#include "engine/script/TFScriptCatalog.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/catalogs/CatalogTransferFixture.h"

namespace Zelto::Test {

struct LayoutTransferFixture : CatalogTransferFixture {
    /// The second file's occurrences and fields stand for the source's, as if its schema had been pasted from there.
    LayoutTransferFixture() {
        for (const HBAbstractKey& key : {customers.occurrence, invoices.occurrence}) {
            DBTableAlias(second->GetTableAliasCatalog(), key)
                .SetUUID(DBTableAlias(File().GetTableAliasCatalog(), key).GetUUID(true), false);
        }
        for (const DBFieldSpec& field : {customers.id, customers.name, customers.city, invoices.customerID,
                                         invoices.item, invoices.amount, invoices.total}) {
            DBField(second.File(), field).SetUUID(DBField(File(), field).GetUUID(true), false);
        }
        TFScript(second->GetScriptCatalog(), script)
            .SetUUID(TFScript(File().GetScriptCatalog(), script).GetUUID(true), false);
    }

    std::unique_ptr<ObjectTransferBase> MakeLayoutTransfer(
        TFFileUser& file, const ObjectTransferXMLVersion& version = kCurrentXMLVersion) {
        return MakeTransfer(kObjectTransferType_Layouts, file.GetLayoutCatalog(), &file.GetTableAliasCatalog(),
                            version);
    }
    /// The layout of the first file, or of `file`, as a document.
    std::string Copy(const HBAbstractKey& key, TFFileUser* file = nullptr) {
        TFFileUser& from = file ? *file : File();
        const auto transfer = MakeLayoutTransfer(from);
        return WriteMembers(*transfer, from.GetLayoutCatalog(), {key}, u"LayoutCatalog");
    }
    /// Reads the layouts of the document into the file; `pasted` receives their keys.
    std::unique_ptr<ObjectTransferBase> Paste(const std::string& document, TFFileUser& into,
                                              const std::function<void(ObjectTransferBase&)>& configure = {}) {
        auto transfer = MakeLayoutTransfer(into);
        transfer->SetKeys(&pasted);
        if (configure) configure(*transfer);
        ReadMembers(*transfer, into.GetLayoutCatalog(), document);
        return transfer;
    }

    /// The document without what differs between two files: UUIDs, those of references included, and the source
    /// UUID of a pasted member.
    static std::string WithoutIdentity(const std::string& document) {
        static const std::regex source("<SourceUUID>[^<]*</SourceUUID>");
        static const std::regex reference(" UUID=\"[^\"]*\"");
        return std::regex_replace(std::regex_replace(WithoutUUIDs(document), source, ""), reference, "");
    }

    /// A file with the same schema and layouts, into which the source's new layouts go under their own ids.
    SmallSolution second;
    std::vector<HBAbstractKey> pasted;
};

}  // namespace Zelto::Test
