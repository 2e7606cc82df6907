/*
 * Builds the destination's schema in the order its parts depend on each other: tables first, then
 * the fields of each table, then the table occurrences. Fields are read by hand instead of through
 * CopyMembers, because their replay has to run between the read and the commit.
 */
#include "engine/xml/transfer/catalogs/CopiedSchema.h"

#include "datacore/schema/DBFieldCatalog.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "datacore/schema/DBTableCatalog.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"

namespace Zelto::Test {

void CopySchema(CatalogTransferFixture& fixture) {
    TFFileUser& source = fixture.File();
    TFFileUser& destination = fixture.destination.File();
    // The tables were pasted under their source keys, so one key finds the field catalog on both
    // sides.
    for (const HBAbstractKey& table : fixture.CopyTables()) {
        DBFieldCatalog& from = source.GetFieldCatalog(table);
        DBFieldCatalog& to = destination.GetFieldCatalog(table);
        // A field transfer also gets the table catalog of its own file as its second catalog.
        const auto writer = fixture.MakeTransfer(kObjectTransferType_Fields, from, &source.GetTableCatalog());
        const std::string document = fixture.WriteMembers(*writer, from, from.GetMemberKeys(), u"FieldCatalog");
        const auto reader = fixture.MakeTransfer(kObjectTransferType_Fields, to, &destination.GetTableCatalog());
        Must(to.Open());
        // The replay names its places in the document, which is kept until it has run, as a paste keeps it.
        const auto read = CatalogTransferFixture::ReadMembers(*reader, to, document);
        reader->Replay_ProcessList();
        Must(to.Commit());
    }
    std::vector<HBAbstractKey> occurrences = source.GetTableAliasCatalog().GetMemberKeys();
    // The first occurrence is left out, as the first table was.
    occurrences.erase(occurrences.begin());
    fixture.CopyMembers(kObjectTransferType_TableOccurrences, source.GetTableAliasCatalog(),
                        destination.GetTableAliasCatalog(), occurrences, u"TableOccurrenceCatalog");
    fixture.pasted.clear();
}

}  // namespace Zelto::Test
