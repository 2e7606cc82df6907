// The value list of the active field.

#include "basekit/text/Text.h"
#include "basekit/text/TextIterator.h"
#include "basekit/text/Unicode.h"
#include "datacore/calc/DBData.h"
#include "datacore/schema/DBField.h"
#include "datacore/schema/valuelists/DBValueList.h"
#include "datacore/schema/valuelists/DBValueListIterPtr.h"
#include "engine/dataentry/ActiveObjectBase.h"
#include "engine/layout/objects/kinds/FieldLayoutObject.h"
#include "engine/session/TFWindowModel.h"

namespace Zelto {

namespace {

// A null object counts as having no such item, so callers may pass GetFieldObj() unchecked.
bool HasOtherItem(const FieldLayoutObject* object) {
    return object && object->HasFieldFlag(FieldLayoutObject::kFieldFlagOtherItem);
}

/// Erases the line of the value with one of the breaks around it.
void RemoveValue(DBData& list, const DBData& value, DBDataType type) {
    // FindValueInList supplies the offset and length of the matching line. A value that is not in
    // the list leaves the text untouched.
    size_t position = 0;
    size_t length = 0;
    if (!list.FindValueInList(value, type, position, length)) return;

    Text& text = list.GetWritableText();
    size_t end = position;
    // The last line goes together with the break before it, other lines with the break after. In
    // "A\rB\rC", removing C at 4 selects 3 to 5 and leaves "A\rB", while removing B at 2 selects 2
    // to 4 and leaves "A\rC". A value at position 0 has no break before it.
    if (text.NextValueBreak(end)) {
        text.SetSelection(position == 0 ? 0 : position - 1, text.size());
    } else {
        text.SetSelection(position, position + length + 1);
    }
    text.EraseSelection();
}

/// Puts the insertion point on a line of its own.
void OpenLine(Text& text, size_t position) {
    // The position steps past an inserted break, but the break added on the next line goes after
    // the insertion point. At position 1 of "AB" the text becomes "A\r\rB" and the insertion point
    // ends up at 2, between the breaks.
    if (position != 0 && !Unicode::IsLineBreak(text[position - 1])) text.Insert(u"\r", position++);
    if (position < text.size() && !Unicode::IsLineBreak(text[position])) text.Insert(u"\r", position);
    text.SetSelection(position, position);
}

}  // namespace

// Built on first use and kept until PutValueListEntry() drops it. The list must be assigned before
// ResetValueListIter() runs, since that returns at once without one.
DBValueList& ActiveObjectBase::GetValueList() {
    if (!mValueList) {
        const FieldLayoutObject* object = GetFieldObj();
        mValueList = std::make_unique<DBValueList>(mWindow.GetFileUser(), object ? object->GetValueListKey() : KNull);
        ResetValueListIter();
    }
    return *mValueList;
}

DBValueListIterPtr& ActiveObjectBase::GetValueListIter() {
    if (!mValueListIter) mValueListIter = std::make_unique<DBValueListIterPtr>();
    return *mValueListIter;
}

// Both the pointer and the iterator it holds have to test true; one that was created but has
// nothing to show does not count.
bool ActiveObjectBase::HasValueListIter() const { return mValueListIter && *mValueListIter; }

void ActiveObjectBase::ResetValueListIter() {
    if (!mValueList || !mField) return;
    GetValueListIter().Setup(*mValueList, &GetCursor(GetTableKey()), GetTableKey(), mField->GetDataType(),
                             mWindow.GetLocale());
}

bool ActiveObjectBase::CanEditValueList(const LayoutObject& object, const DBValueList& list) {
    const auto* field = object.As<FieldLayoutObject>();
    return field && field->HasFieldFlag(FieldLayoutObject::kFieldFlagEditItem) &&
           list.GetAccessLevel() == DBAccessLevel::kReadWrite && list.IsCustomList();
}

// Menu positions run through the items first, then the other item, then the edit item. With 3
// items, index 3 is the other item and 4 the edit item; without an other item, 3 is the edit item.
// Both flags are cleared even when the result is false.
bool ActiveObjectBase::TestValueListOtherItems(int64_t index, bool& other, bool& edit) {
    other = edit = false;
    // Fetched before the iterator is tested, because building the list is what sets the iterator
    // up.
    const DBValueList& list = GetValueList();
    if (!HasValueListIter()) return false;

    const int64_t count = mValueListIter->GetCount();
    const bool hasOther = HasOtherItem(GetFieldObj());
    other = hasOther && index == count;
    edit = index == count + (hasOther ? 1 : 0) && CanEditValueList(mDescriptor.GetObject(), list);
    return true;
}

bool ActiveObjectBase::GetValueListItem(int64_t index, DBData& value, bool& other, bool& edit, bool second) {
    if (!mField || !TestValueListOtherItems(index, other, edit)) return false;
    // For these two entries the result is true although `value` is not written, so callers have to
    // look at the flags first.
    if (other || edit) return true;

    const DBValueListIterPtr::Item* item = mValueListIter->GetItem(index);
    if (item) value = second ? item->secondValue : item->value;
    return item != nullptr;
}

// The indices follow the order of the values in the text, not of the list. With `noLoad`, only an
// iterator that is already set up is used.
bool ActiveObjectBase::FindValueListSelection(std::vector<int64_t>& indices, bool noLoad, bool bySecond) {
    indices.clear();
    if (!noLoad) GetValueList();
    if (!HasValueListIter()) return false;

    const DBValueListIterPtr& items = *mValueListIter;
    bool hasUnlisted = false;
    for (const std::u16string_view value : TextIterator::GetValues(GetTextObj().view())) {
        const int64_t index = bySecond && items.ShowsSecondFieldOnly()
                                  ? items.GetIndexOfDisplayValue(value)
                                  : items.GetIndexOfValue(DBData::FromText(value, mWindow.GetLocale()));
        if (index == DBValueListIterPtr::kNotFound) {
            hasUnlisted = true;
        } else {
            indices.push_back(index);
        }
    }
    // However many values are unlisted, they select the other item once, at the index just past
    // the last item.
    if (hasUnlisted && HasOtherItem(GetFieldObj())) indices.push_back(items.GetCount());
    return !indices.empty();
}

void ActiveObjectBase::PutValueListEntry(const DBData& value, bool replaceAll, bool add, bool atCaret) {
    if (Error error = BeginModify(UndoOperations::kValueListEntry)) return HandleError(error);

    Text& text = GetTextObj();
    // `replaceAll` outranks the other flags, and a call with none of them removes the value.
    if (replaceAll) {
        text.SetSelection(0, text.size());
        text.InputSelection(value.GetAsText());
    } else if (add || atCaret) {
        // OpenLine() collapses the selection, so text selected at the caret is kept and the entry
        // goes after it.
        OpenLine(text, atCaret ? text.GetSelectionEnd() : text.size());
        text.InputSelection(value.GetAsText());
    } else if (mField) {
        RemoveValue(GetData(), value, mField->GetDataType());
    }
    EndModify(true);
    // The items may come from the field that has just changed.
    mValueList.reset();
}

void ActiveObjectBase::PutValueListEntryNoCR(const DBData& value) {
    if (Error error = BeginModify(UndoOperations::kValueListEntry)) return HandleError(error);

    Text& text = GetTextObj();
    const size_t end = text.GetSelectionEnd();
    // With the selection ending at the end of a line, the entry replaces the whole line up to
    // there. In "Red\rGr" with the caret at 6, the break at 3 makes the selection 4 to 6, so "Gr"
    // is replaced. Elsewhere only the selection is.
    if (end == text.size() || Unicode::IsLineBreak(text[end])) {
        const size_t lineBreak = text.FindPrevLinebreak(text.GetSelectionStart());
        text.SetSelection(lineBreak == Text::kEnd ? 0 : lineBreak + 1, end);
    }
    text.InputSelection(value.GetAsText());
    EndModify(true);
}

}  // namespace Zelto
