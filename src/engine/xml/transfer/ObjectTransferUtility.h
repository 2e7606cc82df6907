#pragma once

#include <cstdint>

#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/text/CharacterStyle.h"
#include "basekit/text/unistring.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBCalcScan;
class DBCatalogCommon;
class DBCatalogItemList;
class DBField;
class DBFieldCatalog;
class DBFileUser;
class DBTable;
class DBTableAliasCatalog;
class DBTableCatalog;
class DBUnTokenizeFunctor;
class DBValueListCatalog;
class IObjectTransfer;
class LayoutObject;
class SwapIStream;
class TFTheme;
class TFThemeCatalog;
class TF_XML_Result;
class TF_XML_Results;
class Text;
class UUniqueID;
struct CoordRect;

/// The text of a member id in references: the serial number, or the value of a 16- or 32-bit index key; "-1" for any
/// other key.
void DBKeyToUnistring(const HBAbstractKey& key, unistring& text);
/// Writes a "FieldReference" for both forms of ObjectTransferUtility::EmbedFieldReference.
TF_XML_Result* EmbedFieldReferenceInternal(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                           const DBField& field, const DBFileUser& file, const HBAbstractKey& table,
                                           int16_t repetition, bool omitRepetition, bool withDataSource);

/// Whether the name is one of the root elements that object-transfer documents may have, ignoring case.
bool ObjectTransferUtility_IsAKnownXML2RootTag(const unistring& name);

/// The operations with which transfer objects, members and the template director write and read the parts of an
/// object-transfer document. All run on the caller's thread and hold no state of their own unless they say so.
/// Each topic declares its operations in one block here and defines them in a source file of its own.
namespace ObjectTransferUtility {

// The document root and its header

/// The root element of documents of a processing mode; empty for mode 0, which names no kind of document.
unistring GetXML2RootTagFromProcessingMode(uint32_t mode);
/// Adds the root of the mode as a new top-level element (a "tfxmlsnippet" root for mode 0) and writes the header on
/// it: with a file, when and from which file it was written and the three layout flags; always "Source" and then
/// "version". Returns the root.
TF_XML_Result* MakeXML2Header(TF_XML_Results& results, uint32_t mode, const unistring& version, const unistring& source,
                              const DBFileUser* file, bool hasDDRInfo, bool binaryUnderLO, bool splitCatalogs);
/// The document's first top-level element when it is the root of the mode, ignoring case (for mode 0: any known
/// root); else null. Nothing after the first top-level element is looked at.
TF_XML_Result* GetXML2HeaderNode(const TF_XML_Results& results, uint32_t mode);
/// The "version" and "Source" attributes of the document's first top-level element; empty when there is none.
unistring GetVersion(const TF_XML_Results& results);
unistring GetSourceVersion(const TF_XML_Results& results);

// References, identities, calculations and small helpers. Embed operations add their element as the first child of the
// element they are given and return it, or null when they write nothing; a null element writes nothing. Extract
// operations look for their element among the children of the element they are given; a missing element changes
// nothing and answers as each says. The transfer object, where one is taken, may be null unless an operation says
// otherwise; with it come the strings manager that names pass through and the processing mode.

// Identity: own UUIDs, source UUIDs and owner ids of catalog members and of list items

/// "OwnerID" with the owner text, or else the member's (the item's) owner id; nothing when both are empty.
TF_XML_Result* EmbedOwnerID(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                            const DBCatalogCommon& member, const unistring& owner);
TF_XML_Result* EmbedOwnerID(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                            const DBCatalogItemList& list, const HBAbstractKey& item, const unistring& owner);
/// Whether "OwnerID" holds a UUID, which `owner` receives.
bool ExtractOwnerID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                    UUniqueID& owner);
/// Gives the member (the item) the owner id of "OwnerID"; false, changing nothing, when that is no UUID.
bool ExtractAndSetOwnerID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                          DBCatalogCommon& member);
bool ExtractAndSetOwnerID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                          DBCatalogItemList& list, const HBAbstractKey& item);
/// "UUID" with the own UUID (written even when there is none), or "SourceUUID" with the source UUID (only when there
/// is one). The own UUID of a member can carry who changed it last, and when, and how often; documents that leave the
/// file (default fields, templates, add-ons, snippets) name no user.
TF_XML_Result* EmbedUUID(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                         const DBCatalogCommon& member, bool own, bool withModInfo);
TF_XML_Result* EmbedUUID(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                         const DBCatalogItemList& list, const HBAbstractKey& item, bool own, bool unused = false);
/// Whether "UUID" (or "SourceUUID") holds a UUID; the own UUID also gives its count of modifications, 0 without one.
bool ExtractUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element, UUniqueID& uuid,
                 HBAbstractKey& modCount, bool own);
/// The pasted member (item) keeps the UUID it had in the document as its source UUID.
bool ExtractUUIDAndSetSourceUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 DBCatalogCommon& member);
bool ExtractUUIDAndSetSourceUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 DBCatalogItemList& list, const HBAbstractKey& item);
/// "UUID" with a UUID and, when not empty, its "modifications".
TF_XML_Result* EmbedUUniqueID(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                              const UUniqueID& uuid, const unistring& modifications);
bool ExtractUUniqueID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                      UUniqueID& uuid, unistring& modifications);
/// The text of the "UUID" child; empty without one.
unistring GetStandardUUID(const TF_XML_Results& xml, const TF_XML_Result* element);

/// A tag that names an object of an add-on: the GUID tag prefix, `prefix`, the SHA-256 of `textToHash` and a random
/// or a fixed tail, with "#" and blanks turned into "_".
unistring GetGUIDTagForObjectName(const unistring& prefix, const unistring& textToHash, bool randomTail);
/// The secondary form of a GUID tag; empty for any other text.
unistring GetSecondaryGUIDTagForGUID(const unistring& tag);
/// Whether the set holds the text; ignoring case compares ASCII letters only.
bool IsInSet(const unistring& text, const std::vector<unistring>& set, bool ignoreCase);
/// The library key of a graphic or a button; KUnknown for other objects.
HBAbstractKey GetLibraryKeyFromObject(const LayoutObject& object);
/// Deletes the relationship graph's notes that the owner brought, and stores the graph; false when there was none or
/// the notes could not be stored.
bool DeleteJoinGraphNotes(DBTableAliasCatalog& occurrences, const unistring& ownerID);

// Calculations

/// The calculation under a new element of that name ("Tooltip" holds it in a "Calculation"): its readable text in
/// "Text", rebuilt from its tokens with the names of the file, or its own text when it cannot be taken apart; and,
/// except for default fields, the occurrence that gives it its context. Null without a transfer object.
TF_XML_Result* EmbedCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                const Text& calculation, const HBAbstractKey& context, const DBFileUser& file,
                                std::u16string_view elementName, const unistring& designReportItemName = {});
/// Reads a calculation and its context back. Text that does not parse in the file is read as a block comment and
/// reported to the transfer object. False, changing nothing, without the element or its text.
bool ExtractCalculation(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* parent,
                        Text& calculation, HBAbstractKey& context, DBTableAliasCatalog& occurrences,
                        const DBFileUser& file, std::u16string_view elementName);
/// Hands each token of a stored calculation to the functor with the text that a document holds for it: names of
/// functions in English when the thread wishes so, and comments, literals and field names as string ids when the
/// transfer object has a strings manager. kCalcInvalidToken for a damaged stream, kOutOfMemory. The transfer object
/// must not be null.
Error UnTokenizeToFunctor(IObjectTransfer* transfer, SwapIStream& tokens, DBUnTokenizeFunctor& functor,
                          const DBCalcScan& scanner, const DBFileUser& file);

// Small helpers

/// Clears the flags of a layout object that only editing and display use.
void RemoveInternalFlags(uint32_t& flags);
/// Anchors the object to the left and the top only.
void RemoveAutoResizingFlags(uint32_t& flags);
/// The element's first child of that name, added when there is none.
TF_XML_Result* EmbedChildNode(TF_XML_Results& xml, TF_XML_Result* element, std::u16string_view name);
/// EmbedChildNode of the root's first child named `firstName`; null when `root` is not at the top level or has none.
TF_XML_Result* EmbedChildNodeFromRoot(TF_XML_Results& xml, TF_XML_Result* root, std::u16string_view firstName,
                                      std::u16string_view secondName);
/// The string id of the text under the two key parts joined, when the transfer object has a strings manager and the
/// text is to be localised; else the text itself.
unistring GetLocalizedTextIfNeeded(IObjectTransfer* transfer, const unistring& text, std::u16string_view firstKeyPart,
                                   std::u16string_view secondKeyPart);

// Fields, base tables and table occurrences. Readers answer KUnknown for what they cannot resolve; names are matched
// by ObjectTransfer_FindMatchingCatalogMemberUUID, not through the pasted-member index.

/// "FieldReference" for the field of the specification, with its table and, unless omitted, its repetition. The
/// transfer object must not be null.
TF_XML_Result* EmbedFieldReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                   const DBFieldSpec& spec, const DBFileUser& file, bool omitRepetition = false,
                                   bool withDataSource = false);
TF_XML_Result* EmbedFieldReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                   const DBField& field, const HBAbstractKey& table, int16_t repetition,
                                   bool omitRepetition = false);
/// "BaseTableReference" or "TableOccurrenceReference" by the kind of key; `name` receives the table's name.
TF_XML_Result* EmbedBaseOrAliasTableReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                              const DBFileUser& file, const HBAbstractKey& table,
                                              unistring* name = nullptr);
/// Nothing for KNull and KUnknown; a missing occurrence is written with id "-1". With `firstOccurrence` the key names
/// a base table, whose first occurrence is written. The transfer object must not be null.
TF_XML_Result* EmbedTableAliasReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                        DBTableAliasCatalog& catalog, const HBAbstractKey* key, bool firstOccurrence);
/// Nothing for a table that does not exist.
TF_XML_Result* EmbedBaseTableReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                       const DBTable& table);
HBAbstractKey ExtractTableAliasReference(IObjectTransfer* transfer, const TF_XML_Results& xml,
                                         const TF_XML_Result* element, DBTableAliasCatalog& catalog,
                                         const unistring& ownerID);
HBAbstractKey ExtractBaseTableReference(IObjectTransfer* transfer, const TF_XML_Results& xml,
                                        const TF_XML_Result* element, DBTableCatalog& catalog,
                                        const unistring& ownerID);
/// The occurrence, else the base table, that the element refers to; `baseTable` receives the base table of either.
HBAbstractKey ExtractBaseOrAliasTableReference(IObjectTransfer* transfer, const TF_XML_Results& xml,
                                               const TF_XML_Result* element, const DBFileUser& file,
                                               const unistring& ownerID, bool& isOccurrence,
                                               HBAbstractKey* baseTable = nullptr);
/// The field of the "FieldReference" child, with its repetition (1 when none is given).
DBFieldSpec ExtractFieldReference(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                  DBFieldCatalog& fields, const unistring& ownerID);
/// As above; a field of an occurrence of another database file keeps the id that the document gives.
DBFieldSpec ExtractFieldReference(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                  DBTableAliasCatalog& occurrences, const unistring& ownerID);

// Value lists, themes, rectangles and colours

/// A missing list, or none, is written with id "-1". The transfer object must not be null.
TF_XML_Result* EmbedValueListReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                       const HBAbstractKey* key, DBValueListCatalog& catalog);
/// KNull without the element.
HBAbstractKey ExtractValueListReference(IObjectTransfer* transfer, const TF_XML_Results& xml,
                                        const TF_XML_Result* parent, DBValueListCatalog& catalog);
/// "LayoutThemeReference", without attributes for the themes that every file has, and in documents before the
/// grammar's second version for custom and classic refined themes.
TF_XML_Result* EmbedThemeReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                   const TFTheme* theme);
void EmbedThemeReference_INTERNAL(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                  const TFTheme* theme);
/// A custom theme by its UUID, else the theme of that name or else its base theme, which the theme files supply
/// when the file lacks it. KNull without the element.
HBAbstractKey ExtractThemeReference(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* parent,
                                    TFThemeCatalog& catalog);
/// Edges as whole numbers, truncated. An empty name is "CoordRect".
TF_XML_Result* EmbedCoordRect(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                              const CoordRect& rect, std::u16string_view name = {});
/// All zeros without the element.
CoordRect ExtractCoordRect(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* parent,
                           std::u16string_view name = {});
/// Channels from 0 to 255 and alpha as a fraction. An empty name is "Color".
TF_XML_Result* EmbedColor(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                          const BaseCharacterStyle::Color& color, std::u16string_view name = {});
/// Opaque black without the element; channels that are no whole numbers are left so.
BaseCharacterStyle::Color ExtractColor(IObjectTransfer* transfer, const TF_XML_Results& xml,
                                       const TF_XML_Result* parent, std::u16string_view name = {});

}  // namespace ObjectTransferUtility

}  // namespace Zelto
