// The frame that every catalog section of a template document shares, and the sections that are that frame alone:
// relationships, value lists and the value-list options.

#include <algorithm>

#include "basekit/thread/Task.h"
#include "datacore/catalog/DBCatalogMember.h"
#include "datacore/catalog/DBMemberIterator.h"
#include "datacore/catalog/DBSchema.h"
#include "datacore/file/DBFile.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBLogger.h"
#include "datacore/resource/DBResource.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/schema/DBRelationCatalog.h"
#include "datacore/schema/valuelists/DBValueListCatalog.h"
#include "datacore/security/DBUserAccountCatalog.h"
#include "datacore/store/Keys.h"
#include "engine/addon/IXMLPackageCreator.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/template/DynamicTemplateXML_Director.h"
#include "engine/xml/transfer/ObjectTransferBase.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"
#include "engine/xml/transfer/ObjectTransferTypes.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/XMLEngineVocabulary.h"
#include "engine/xml/transfer/catalogs/ObjectTransferAccounts.h"
#include "strings/logs.h"

namespace Zelto {

namespace {

// Only children named by the relationship tag become members; other children are folded without
// being read. Both order flags are off because CreateRelationshipsXML asks for neither kSortOrder
// nor kCustomOrderList, so a change to the levels there needs a matching change here.
constexpr DynamicTemplateXML_Director::CatalogSectionReader kRelationshipsReader{
    kObjectTransferType_Relationships,
    kXMLEngine_Relationship_Tag,
    /*memberElementsOnly*/ true,
    DynamicTemplateXML_Director::MemberEnd::kAbort,
    /*sortOrder*/ false,
    /*customOrder*/ false,
};

// Every child element is handed to a member to read, whatever its name; a match with the value
// list tag only decides whether the child gets its own result line in the log. The two order flags
// mirror kSortOrder and kCustomOrderList in CreateValueListsXML.
constexpr DynamicTemplateXML_Director::CatalogSectionReader kValueListsReader{
    kObjectTransferType_ValueLists,
    kXMLEngine_ValueList_Tag,
    /*memberElementsOnly*/ false,
    DynamicTemplateXML_Director::MemberEnd::kCommit,
    /*sortOrder*/ true,
    /*customOrder*/ true,
};

}  // namespace

// Transfer objects

void DynamicTemplateXML_Director::SetUpTransfer(ObjectTransferBase& transfer, bool withProcessingInfo) {
    if (LocalisationHandedOn()) transfer.SetStringsManager(mStringsManager);
    transfer.CreatingTFITemplates(mCreatingTFITemplates);
    transfer.SetOwnerID(mOwnerContext);
    // The transfer is given the address of the director's own record, so what it notes there
    // accumulates across sections. TallyMemberElement relies on that when it compares the number
    // of commented-out formulas with the last one it saw.
    if (withProcessingInfo) transfer.SetProcessingInfo(&mProcessingInfo);
    // Only an account transfer gets the pending list. The list belongs to the director, so its
    // entries outlast the transfer and wait for ResolvePendingAccountSets.
    if (auto* accounts = dynamic_cast<ObjectTransferAccounts*>(&transfer))
        accounts->SetPendingSets(&mPendingAccountSets);
}

void DynamicTemplateXML_Director::ResolvePendingAccountSets(DBFileUser& file) {
    // Taking the list and leaving an empty one in its place means that a set is never handled
    // twice: a second call finds nothing and returns before it opens the catalog.
    const std::vector<ObjectTransferAccounts::PendingSet> pending = std::exchange(mPendingAccountSets, {});
    if (pending.empty()) return;
    DBUserAccountCatalog& catalog = file.GetUserAccountCatalog();
    // Open returns an Error that tests true on failure, so this leaves when the catalog did not
    // open.
    if (catalog.Open(false)) return;
    ObjectTransferAccounts::ResolvePendingSets(catalog, pending, &mProcessingInfo, mDeserializeLogger);
    (void)catalog.Commit(false);
}

// Writing goes by mXMLVersion, the version being produced, while MakeReadingTransfer goes by
// mDocumentVersion. The result is null when CREATE yields no transfer for the type, and callers
// must test for that.
std::unique_ptr<ObjectTransferBase> DynamicTemplateXML_Director::MakeWritingTransfer(uint16_t type, DBCatalog* catalog,
                                                                                     DBCatalog* second) {
    std::unique_ptr<ObjectTransferBase> transfer = ObjectTransferServicesBase::CREATE(type, mXMLVersion, nullptr);
    if (!transfer) return nullptr;
    transfer->SetCatalogs(catalog, second);
    SetUpTransfer(*transfer);
    return transfer;
}

std::unique_ptr<ObjectTransferBase> DynamicTemplateXML_Director::MakeReadingTransfer(uint16_t type, DBCatalog* catalog,
                                                                                     DBCatalog* second,
                                                                                     bool withLogger) {
    // The logger is passed on only on request; without it the transfer gets null, though the
    // director's own log lines are still written.
    std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(type, mDocumentVersion, nullptr, withLogger ? mDeserializeLogger : nullptr);
    if (!transfer) return nullptr;
    transfer->SetCatalogs(catalog, second);
    SetUpTransfer(*transfer);
    return transfer;
}

// The writer pattern

uint32_t DynamicTemplateXML_Director::WriteCatalogSection(DBCatalog& catalog, DBCatalog* second, Document& document,
                                                          TF_XML_Result* parent, const CatalogSectionWriter& writer) {
    // An empty catalog leaves no element at all. A catalog whose members are all skipped by name
    // still gets its element, with a membercount of 0, and the result is then 1.
    if (!document || catalog.GetMemberCount(false) == 0) return 0;
    // Shared ownership is needed because deferred writing keeps a copy of this pointer in the
    // document's member source, which runs after this function has returned.
    const std::shared_ptr<ObjectTransferBase> transfer = MakeWritingTransfer(writer.transferType, &catalog, second);
    if (!transfer) return 0;
    TF_XML_Result* element = document->AddChild(writer.element, {}, parent);
    const uint32_t count = WriteCatalogMembers(transfer, catalog, document, element, writer.order, writer.skipByName);
    EmbedCatalogLevels(*transfer, catalog, document, element, writer.levels, count);
    return 1;
}

uint32_t DynamicTemplateXML_Director::WriteCatalogMembers(const std::shared_ptr<ObjectTransferBase>& transfer,
                                                          DBCatalog& catalog, Document& document,
                                                          TF_XML_Result* element, DBCatalog::OrderingID order,
                                                          bool skipByName) {
    // This captures locals by reference, so it may run only during this call. The deferred path
    // therefore stores each answer in the list instead of asking again when the member is written.
    const auto skips = [&](const HBAbstractKey& key) {
        return skipByName &&
               IXMLPackageCreator::SkipSerializationBasedOnName(catalog.GetMemberName(key), GetProcessingMode());
    };
    uint32_t count = 0;
    const std::unique_ptr<DBMemberIterator> members = catalog.MakeIterator(order);
    members->Reset(DBMemberIterator::Position::kEnd);
    if (mDeferMembers) {
        // The source below holds the transfer until the document is written.
        transfer->SetWrittenAsItGoes(true);
        // Each member went first under the element, so the walk from the last gives the members in reverse.
        std::vector<DeferredMember> list;
        while (members->Prev()) {
            const HBAbstractKey key = members->GetCurrentKey();
            // Skipped members stay in the list with written set to false. With keys 1, 2 and 3
            // where 2 is skipped, the walk collects 3, 2, 1, the count becomes 2, and the reversal
            // gives 1, 2, 3 with only 1 and 3 marked as written.
            list.push_back({key, !skips(key)});
            count += list.back().written;
        }
        std::ranges::reverse(list);
        // The catalog is captured by reference and the key is looked up again for each member, so
        // the catalog has to stay alive until the document has been written.
        DeferMembers(*document, element, std::move(list),
                     [transfer, &catalog](TF_XML_Results& xml, TF_XML_Result* parent, const HBAbstractKey& key) {
                         transfer->SetCatalogMemberKey(&key);
                         (void)catalog.MakeMember(key)->CallSerializeToXML(xml, parent, transfer.get());
                     });
        // The count is complete here although no member has been written yet, which lets
        // membercount be set at once.
        return count;
    }
    while (members->Prev()) {
        const HBAbstractKey key = members->GetCurrentKey();
        if (!skips(key)) {
            transfer->SetCatalogMemberKey(&key);
            (void)catalog.MakeMember(key)->CallSerializeToXML(*document, element, transfer.get());
            ++count;
        }
        // The check follows the member, so at least one is handled before a stop. If the task ends
        // after three of ten written members, the count returned is 3, and these are the last
        // three in the order.
        if (!ContinueTask()) break;
    }
    return count;
}

void DynamicTemplateXML_Director::DeferMembers(TF_XML_Results& xml, TF_XML_Result* element,
                                               std::vector<DeferredMember> members, MemberWriter write) {
    // The size is taken before the call below, because the order in which arguments are evaluated
    // is unspecified and the vector might already have been moved into the lambda.
    const size_t count = members.size();
    // The file's key tree reads members quickest from the last to the first, the order in which they were made when
    // the document was made whole.
    xml.SetDeferredChildren(element, TF_XML_Results::MakeBatchedSource(
                                         count, [this, members = std::move(members), write = std::move(write)](
                                                    TF_XML_Results& scratch, TF_XML_Result* parent, size_t index) {
                                             // An index whose member is skipped adds nothing to
                                             // the parent but still uses up its place, so indexes
                                             // keep matching the list.
                                             if (members[index].written) write(scratch, parent, members[index].key);
                                             // A stopped task ends the document before the batch in hand.
                                             return ContinueTask();
                                         }));
}

void DynamicTemplateXML_Director::EmbedCatalogLevels(ObjectTransferBase& transfer, DBCatalog& catalog,
                                                     Document& document, TF_XML_Result* element, uint8_t levels,
                                                     uint32_t count) {
    TF_XML_Results& xml = *document;
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(count).view(), element);
    // Either bit brings the tag list in; the last argument tells EmbedTagList which of the two was
    // asked for. Should both be set, kTagListAlways decides.
    if (levels & (kTagListAlways | kTagListIfTags)) {
        (void)ObjectTransferUtility::EmbedTagList(&transfer, xml, element, catalog.GetTagListString(),
                                                  (levels & kTagListAlways) != 0);
    }
    if (levels & kSourceUUID) (void)ObjectTransferUtility::EmbedUUID(&transfer, xml, element, catalog, false, false);
    if (levels & kOwnUUID) (void)ObjectTransferUtility::EmbedUUID(&transfer, xml, element, catalog, true, true);
    if (levels & kCustomOrderList) (void)ObjectTransferUtility::EmbedCustomList(&transfer, xml, element, catalog);
    if (levels & kSortOrder) (void)ObjectTransferUtility::EmbedSortOrder(&transfer, xml, element, catalog);
}

// The reader pattern

bool DynamicTemplateXML_Director::OpenCatalogToRead(DBCatalog& catalog, Document& document, TF_XML_Result* element) {
    // On success the catalog is left open, and the caller has to end that with a commit or an
    // abort. On failure there is nothing for the caller to close.
    const Error error = catalog.Open(false);
    if (!error) return true;
    if (error != Error::kNoPrivilege) return false;
    document->MarkReadWhole(element);
    // A refused catalog counts as one failure however many members its element holds, and it
    // counts even when there is no logger.
    ++mFailedTally;
    if (mDeserializeLogger) {
        mDeserializeLogger->LogString(FormatLocalized(StringId::kTransferCatalogRefused,
                                                      {catalog.GetCatalogName(), DBError(error).GetErrorString()}),
                                      error.GetNumber());
        mDeserializeLogger->Flush();
    }
    return false;
}

void DynamicTemplateXML_Director::LogReadingCatalog(const DBCatalog& catalog) {
    if (!mDeserializeLogger) return;
    mDeserializeLogger->Log(StringId::kTransferReadingCatalog, 0, catalog.GetCatalogName());
    mDeserializeLogger->Flush();
}

void DynamicTemplateXML_Director::ReadCatalogSection(DBCatalog& catalog, DBCatalog* second, Document& document,
                                                     TF_XML_Result* element, const CatalogSectionReader& reader,
                                                     DBSchema* schema) {
    if (!document || !element) return;
    // The catalog is named in the log before it is opened, so a refusal appears below the name it
    // concerns.
    LogReadingCatalog(catalog);
    if (!OpenCatalogToRead(catalog, document, element)) return;
    const std::unique_ptr<ObjectTransferBase> transfer = MakeReadingTransfer(reader.transferType, &catalog, second);
    if (!transfer) {
        // The catalog is already open at this point, so it has to be closed here, with nothing to
        // keep.
        catalog.Abort();
        return;
    }
    // The orders are handled before any member of this section is made, so the member count and
    // last key that ReadCatalogOrders uses are those the catalog had before the section.
    ReadCatalogOrders(*transfer, catalog, document, element, reader.sortOrder, reader.customOrder);
    ReadCatalogMembers(*transfer, catalog, document, element, reader);
    // A catalog that was taken from a schema is committed through that schema; a catalog with no
    // schema is committed on its own. This also runs after a stopped task, so members read up to
    // then go into the commit.
    if (schema) {
        (void)schema->Commit();
    } else {
        (void)catalog.Commit(false);
    }
}

void DynamicTemplateXML_Director::ReadCatalogOrders(ObjectTransferBase& transfer, DBCatalog& catalog,
                                                    Document& document, TF_XML_Result* element, bool sortOrder,
                                                    bool customOrder) {
    if (sortOrder) {
        const uint32_t order = ObjectTransferUtility::ExtractSortOrder(&transfer, *document, element, catalog);
        (void)catalog.SetMemberDataSwapped<uint8_t>(KLastViewOrdering, static_cast<uint8_t>(order));
    }
    if (customOrder) {
        const std::vector<HBAbstractKey> read =
            ObjectTransferUtility::ExtractCustomList(&transfer, *document, element, catalog);
        // The keys as read are first adapted to this file, given the processing mode and the range
        // from KBegin to the catalog's last key; only the adapted list is stored.
        const std::vector<HBAbstractKey> keys = ObjectTransferUtility::GetCustomListForNewFile(
            read, GetProcessingMode(), KBegin, catalog.GetLastMemberKey());
        (void)catalog.SetCustomList(keys, catalog.GetMemberCount(false));
    }
}

void DynamicTemplateXML_Director::ReadCatalogMembers(ObjectTransferBase& transfer, DBCatalog& catalog,
                                                     Document& document, TF_XML_Result* element,
                                                     const CatalogSectionReader& reader) {
    // The step to the next child happens after Fold(child), so folding must leave the child's own
    // next link intact.
    for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
        const bool memberElement = child->name.CaseInsensitiveEqual(reader.memberElement);
        if (memberElement || !reader.memberElementsOnly) {
            // One transfer serves the whole section and its counts run on, so they are noted
            // before each child. If the created count goes from 4 to 5, this child is credited
            // with 1.
            const uint32_t createdBefore = transfer.GetCreatedCount();
            const uint32_t errorsBefore = transfer.GetClashCount();
            const std::unique_ptr<DBCatalogMember> member = catalog.MakeMember(KUnknown);
            (void)member->CallDeserializeFromXML(*document, child, &transfer);
            // Either ending comes before the tally, which asks the file for a write failure and
            // would otherwise miss one caused by this member's commit.
            if (reader.memberEnd == MemberEnd::kCommit) {
                (void)member->Commit(false);
            } else {
                member->Abort();
            }
            // Told once its commit has met the disk.
            TallyMemberElement(transfer, memberElement, createdBefore, errorsBefore);
        }
        document->Fold(child);
        if (!ContinueTask()) break;
    }
}

void DynamicTemplateXML_Director::TallyMemberElement(const ObjectTransferBase& transfer, bool memberElement,
                                                     uint32_t createdBefore, uint32_t errorsBefore) {
    // Without a logger nothing below runs, so the succeeded and failed tallies stay as they are
    // too.
    if (!mDeserializeLogger) return;
    // A member whose writes the disk failed is not in the file, whatever its reading made of it.
    const DBCatalog* catalog = transfer.GetCatalog();
    // A transfer with no catalog, or a catalog with no file, gives an empty Error, which counts as
    // nothing lost.
    const DBFile* target = catalog ? catalog->GetFileUser().GetFile() : nullptr;
    const Error lost = target ? target->GetWriteFailure() : Error();
    if (memberElement) {
        // Formulas kept as comments since the last line of this kind are no errors, but neither is that reading
        // without them.
        const size_t commentedOut = mProcessingInfo.commentedOut.size();
        // The sizes are unsigned, so the smaller is subtracted to keep the result from wrapping.
        // With 7 now and 5 at the last line the result is 2; with 2 now and 5 before it is 0.
        const size_t newlyCommentedOut = commentedOut - std::min(commentedOut, mTalliedCommentedOut);
        mTalliedCommentedOut = commentedOut;
        // Each member element gets exactly one line, the gravest that applies: a lost write hides
        // errors, and errors hide commented-out formulas.
        if (lost) {
            LogLostWrite(lost);
        } else if (const uint32_t errors = transfer.GetClashCount(); errors != 0) {
            mDeserializeLogger->Log(StringId::kTransferErrorCount, 0, unistring::NumToString(errors));
        } else if (newlyCommentedOut != 0) {
            mDeserializeLogger->Log(StringId::kTransferFormulasCommentedOut, 0,
                                    FormatCount(StringId::kTransferFormulaCount, newlyCommentedOut));
        } else {
            mDeserializeLogger->Log(StringId::kTransferNoErrors, 0, unistring());
        }
    }
    // A lost write moves the created members to the failed tally. Clashes are added separately, so
    // one child can raise both: one created member with two new clashes and no lost write adds 1
    // to succeeded and 2 to failed.
    const auto created = static_cast<int32_t>(transfer.GetCreatedCount() - createdBefore);
    (lost ? mFailedTally : mSucceededTally) += created;
    mFailedTally += static_cast<int32_t>(transfer.GetClashCount() - errorsBefore);
}

void DynamicTemplateXML_Director::LogLostWrite(const Error& lost) {
    // The logger is used here without a test, so callers must have made sure that there is one, as
    // TallyMemberElement does.
    mToldLostWrite = true;
    mDeserializeLogger->LogMessageEntry(StringId::kTransferMemberNotWritten, lost.GetNumber(),
                                        {GetErrorMessage(lost), unistring::NumToString(lost.GetNumber())});
}

// Relationships

uint32_t DynamicTemplateXML_Director::CreateRelationshipsXML(const DBFileUser* file, Document& document,
                                                             TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteCatalogSection(file->GetRelationCatalog(), nullptr, document, parent,
                               {kXMLEngine_RelationshipCatalog_Tag, kObjectTransferType_Relationships,
                                /*skipByName*/ false, kTagListIfTags | kSourceUUID | kOwnUUID});
}

uint32_t DynamicTemplateXML_Director::ProcessRelationshipsXML(DBFileUser* file, DBSchema& schema, Document& document,
                                                              TF_XML_Result* element) {
    if (!file) return 0;
    // The catalog comes from the schema rather than from the file, and passing the schema along
    // makes the section end with the schema's commit. The file is only tested for null.
    ReadCatalogSection(schema.GetRelationCatalog(), nullptr, document, element, kRelationshipsReader, &schema);
    return 0;
}

// Value lists

uint32_t DynamicTemplateXML_Director::CreateValueListsXML(const DBFileUser* file, Document& document,
                                                          TF_XML_Result* parent) {
    if (!file) return 0;
    return WriteCatalogSection(file->GetValueListCatalog(), nullptr, document, parent,
                               {kXMLEngine_ValueListCatalog_Tag, kObjectTransferType_ValueLists, /*skipByName*/ true,
                                kTagListAlways | kSourceUUID | kOwnUUID | kCustomOrderList | kSortOrder});
}

uint32_t DynamicTemplateXML_Director::ProcessValueListsXML(DBFileUser* file, Document& document,
                                                           TF_XML_Result* element) {
    if (!file) return 0;
    ReadCatalogSection(file->GetValueListCatalog(), nullptr, document, element, kValueListsReader);
    // The result is 0 on every path; how the reading went shows in the tallies and the log.
    return 0;
}

// Options are applied to value lists that the catalog can already identify, so no members are made
// here and nothing is added to the tallies.
uint32_t DynamicTemplateXML_Director::ProcessValueListsOptionsXML(DBFileUser* file, Document& document,
                                                                  TF_XML_Result* element) {
    if (!element || !file || !document) return 0;
    DBValueListCatalog& catalog = file->GetValueListCatalog();
    if (catalog.Open(false)) return 0;
    const std::unique_ptr<ObjectTransferBase> transfer =
        ObjectTransferServicesBase::CREATE(kObjectTransferType_ValueListsOptions, mDocumentVersion, nullptr);
    // Without a transfer the loop is passed over, but the commit below still runs and ends the
    // open above.
    if (transfer) {
        transfer->SetCatalogs(&catalog, nullptr);
        // This transfer gets the director's other settings but not its processing info.
        SetUpTransfer(*transfer, /*withProcessingInfo*/ false);
        for (TF_XML_Result* child = document->GetFirstChild(element); child; child = child->next) {
            const HBAbstractKey key =
                ObjectTransferUtility::ExtractValueListReference(transfer.get(), *document, child, catalog);
            // A reference that leads to no usable key is passed over, and its element is still
            // folded.
            if (key != KUnknown && key != KNull) {
                // The transfer is given the address of a key that lives for this pass only, so it
                // has to be set anew before each read.
                transfer->SetCatalogMemberKey(&key);
                (void)transfer->CallDeserializeFromXML(*document, child, transfer.get());
            }
            document->Fold(child);
            if (!ContinueTask()) break;
        }
    }
    (void)catalog.Commit(false);
    return 0;
}

}  // namespace Zelto
