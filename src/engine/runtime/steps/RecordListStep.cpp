#include "engine/runtime/ScriptRuntimeBase.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include "basekit/process/Debug.h"
#include "basekit/text/TextIterator.h"
#include "datacore/hosting/DBAnalyticsManager.h"
#include "datacore/records/sets/DBResultSet.h"
#include "datacore/records/table/DBRidList.h"
#include "datacore/records/table/DBTableProxy.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/dataentry/DataEntryModel.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/script/StepChoices.h"
#include "engine/script/StepOptionFlags.h"
#include "engine/script/StepSlots.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

/// Whatever follows the digits is passed over.
std::optional<uint64_t> ParseId(std::string_view text) {
    text.remove_prefix(std::min(text.find_first_not_of(" \t\n\v\f\r"), text.size()));
    uint64_t id = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), id).ec != std::errc()) return {};
    return id;
}

/// Reads a list of record ids, and keeps those that a table has, each once and in the order given.
class RecordListReader {
public:
    explicit RecordListReader(DBRidList existing) : mExisting(std::move(existing)) {}

    /// A JSON array, or else lines, of ids and of ranges such as "5-7".
    void Read(const DBData& list) {
        const auto json = nlohmann::json::parse(list.GetAsUTF8(), nullptr, false);
        if (json.is_array()) {
            for (const nlohmann::json& element : json) AddElement(element);
        } else {
            for (const unistring line : TextIterator::GetValues(list.GetAsView())) AddLine(line, list.GetLocale());
        }
    }

    const DBRidList& GetRecords() const { return mRecords; }
    /// Each id, followed by a carriage return.
    const unistring& GetOrder() const { return mOrder; }
    bool HasUnknownIds() const { return mHasUnknownIds; }

private:
    void AddRange(uint64_t first, uint64_t last) {
        if (first > last) return;
        uint64_t known = 0;
        if (first <= std::numeric_limits<DBRecordId>::max()) {
            const auto before = static_cast<DBRecordId>(first > 0 ? first - 1 : 0);
            for (DBRecordId id = mExisting.GetNext(before); id != 0 && id <= last; id = mExisting.GetNext(id)) {
                ++known;
                if (mRecords.IsSet(id)) continue;
                mRecords.Set(id);
                mOrder.AppendNumber(id) += u'\r';
            }
        }
        mHasUnknownIds = mHasUnknownIds || known <= last - first;
    }

    void Add(uint64_t id) { AddRange(id, id); }

    void AddParsed(std::string_view first, std::string_view last) {
        const std::optional<uint64_t> from = ParseId(first), to = ParseId(last);
        if (from && to) return AddRange(*from, *to);
        Debug::Print(Debug::kScriptErrors)
            << "DoGoToRecordList threw std::exception no record id in " << (from ? last : first);
    }

    void AddElement(const nlohmann::json& element) {
        if (element.is_number_unsigned()) return Add(element.get<uint64_t>());
        if (element.is_string()) {
            const std::string_view text = element.get_ref<const std::string&>();
            const size_t dash = text.find('-');
            return AddParsed(text.substr(0, dash), dash == text.npos ? text : text.substr(dash + 1));
        }
        if (!element.is_object()) return Add(0);
        const auto id = element.find("recordId");
        if (id == element.end()) return;
        if (!id->is_string()) return Add(id->is_number_unsigned() ? id->get<uint64_t>() : 0);
        AddParsed(id->get_ref<const std::string&>(), id->get_ref<const std::string&>());
    }

    void AddLine(const unistring& line, const Locale& locale) {
        const size_t dash = line.find(u'-');
        if (dash == unistring::npos) return Add(FixPt(line, locale).AsLongLong());
        const auto bound = [](const unistring& text) { return ParseId(text.ToUTF8()).value_or(0); };
        AddRange(bound(line.substr(0, dash)), bound(line.substr(dash + 1)));
    }

    const DBRidList mExisting;
    DBRidList mRecords;
    unistring mOrder;
    bool mHasUnknownIds = false;
};

DBError ShowRecords(TFWindowModel& window, const RecordListReader& list) {
    DBResultSet& found = *window.GetFoundSet();
    DBSortSpec::Entry order(DBFieldSpec(found.GetTableKey(), KUnknown), DBSortSpec::Entry::SortOrder::kPredefined);
    order.values = list.GetOrder();
    found.ClearOrder();
    DBError error = found.SetRecords(list.GetRecords());
    if (!error) error = found.Sort({order}, true, false, true);
    window.GetDataEntryModel().SetupFoundSet(true);
    return error;
}

}  // namespace

DBError ScriptRuntimeBase::DoGoToRecordList(TFWindowModel& window) {
    TFFileUser& file = window.GetFileUser();
    file.AnalyticsManager().RecordTag(u"GFC_GTLR_STEP");
    HBAbstractKey layout = window.GetLayout().GetKey();
    if (mStep->GetExternalID() != StepChoice::Layout::kOriginal) {
        if (DBError error = GetTargetLayout(window, file, layout)) return error;
    }
    const HBAbstractKey occurrence = file.GetLayoutCatalog().GetMemberTableAliasKey(layout);
    if (occurrence == KUnknown) return Error::kLayoutMissing;

    const bool inNewWindow = mStep->Has(StepFlag::GoToRelatedRecord::kShowInNewWindow);
    const bool inPlace = !inNewWindow && layout == window.GetLayout().GetKey();
    if (inPlace) {
        if (Error error = window.GetActive().Exit(true)) return error;
    }
    if (DBError error = SolveCalculation(mScratch, StepSlot::Layout::kRecordList)) return error;
    RecordListReader list(file.GetTableProxy(occurrence).GetMasterRecList());
    list.Read(mScratch);
    if (list.GetRecords().IsClear()) {
        if (inPlace) {
            window.GetFoundSet()->ExcludeAll();
            window.GetDataEntryModel().SetupFoundSet(true);
        }
        return Error::kNoRecordsMatch;
    }

    TFWindowModel* target = inNewWindow ? DoCreateWindow(nullptr, false, nullptr) : &window;
    if (!target) return Error::kWindowMissing;
    if (target->GetLayout().GetKey() != layout) {
        if (DBError error = target->GotoLayout(layout, true)) return error;
    }
    if (DBError error = ShowRecords(*target, list)) return error;
    return list.HasUnknownIds() ? Error::kRecordMissing : Error::kNone;
}

}  // namespace Zelto
