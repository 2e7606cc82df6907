#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "basekit/core/Error.h"
#include "basekit/locale/LocaleType.h"
#include "basekit/text/CharacterStyle.h"
#include "basekit/text/unistring.h"
#include "datacore/schema/DBFieldSpec.h"
#include "datacore/store/Keys.h"

namespace Zelto {

class DBBaseDirectoryCatalog;
class DBBaseDirectoryEntry;
class DBBinaryData;
class DBCalcScan;
class DBCatalog;
class DBCatalogCommon;
class DBCatalogItemList;
class DBField;
class DBFieldCatalog;
class DBFileRefCatalog;
class DBFileUser;
class DBPStoreCatalog;
class DBPassword;
class DBRequestSet;
class DBSortSpec;
class DBTable;
class DBTableAlias;
class DBTableAliasCatalog;
class DBTableCatalog;
class DBUnTokenizeFunctor;
class DBValueListCatalog;
class IObjectTransfer;
class ImageMemoryManager;
class LayoutObject;
class LayoutPart;
class ODBCTableIdentity;
class ObjectTransfer_MemberUUIDIndex;
class ObjectStyle;
class ScriptTrigger;
class SwapIStream;
class TFCustomMenuSetCatalog;
class TFLayout;
class TFLayoutCatalog;
class TFScript;
class TFScriptCatalog;
class TFTheme;
class TFThemeCatalog;
class TF_XML_Result;
class TF_XML_Results;
class ByteBuffer;
class QuadChar;
class Text;
class UUniqueID;
class UniversalPath;
struct CoordRect;
struct DBAuthFileToken;
struct ParagraphStyle;
struct SHA256;
struct StoredFontInfo;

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
/// The pasted member (item) keeps the UUID it had in the document as its source UUID; a member whose own UUID it is
/// keeps the source that it has.
bool ExtractUUIDAndSetSourceUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 DBCatalogCommon& member);
bool ExtractUUIDAndSetSourceUUID(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 DBCatalogItemList& list, const HBAbstractKey& item);
/// A file made from a saved document keeps the member's (item's) identities as the document gives them: its "UUID"
/// becomes its own UUID and its "SourceUUID", or none, its source. False when the element has no UUID that parses,
/// and the member keeps its own.
bool ExtractAndKeepUUIDs(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                         DBCatalogCommon& member);
bool ExtractAndKeepUUIDs(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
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

/// The context with which a calculation of `table` is written: `context` where it is an occurrence of the file, else
/// the table's first occurrence, which a reader can find, or `context` itself while the table has none.
HBAbstractKey WrittenContext(const DBFileUser& file, const HBAbstractKey& context, const HBAbstractKey& table);
/// The calculation under a new element of that name ("Tooltip" holds it in a "Calculation"): its readable text in
/// "Text", rebuilt from its tokens with the names of the file, or its own text when it cannot be taken apart; and,
/// except for default fields, the occurrence that gives it its context. Null without a transfer object.
TF_XML_Result* EmbedCalculation(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                const Text& calculation, const HBAbstractKey& context, const DBFileUser& file,
                                std::u16string_view elementName, const unistring& designReportItemName = {});
/// Notes, for the summary of what was passed over, that the attribute of `element` gives a word that it does not take,
/// so that the reader took the element as if the attribute were not there, and names the `words` that it takes.
/// Nothing for an empty or missing attribute.
void NoteUnknownWord(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute,
                     std::span<const std::u16string_view> words);
/// The words as a list in running text: `Text, Number or Date`.
unistring ListWords(std::span<const std::u16string_view> words);
/// What a boolean attribute of `element` says: "True" or "False", in any case. None where it is missing or empty, and
/// none for any other word, which is noted (NoteUnknownWord), so that the reader takes its default for both.
std::optional<bool> ReadBoolean(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute);
/// ReadBoolean, false where it gives none.
bool IsTrue(const TF_XML_Results& xml, const TF_XML_Result* element, std::u16string_view attribute);
/// ReadBoolean for an attribute that takes "True" and "False" only as written, in that case: any other word, "true" as
/// well, is noted and gives none.
std::optional<bool> ReadBooleanAsWritten(const TF_XML_Results& xml, const TF_XML_Result* element,
                                         std::u16string_view attribute);
/// Where an element stands in a document, by the named elements that hold it, outermost first: `Script "Greet", Step
/// "Exit Script"`.
unistring DescribePlace(const TF_XML_Results& xml, const TF_XML_Result* element);
/// The same for an element whose parent's place is known (`parentPlace`, DescribePlace of the parent), as for the many
/// members of one catalog element, each of which costs then no walk through its siblings.
unistring DescribeMemberPlace(const TF_XML_Results& xml, const TF_XML_Result* element, const unistring& parentPlace);
/// When parsing the calculation at `element` failed, for whatever reason, tells the transfer that it went in as a
/// comment (IObjectTransfer::CommentOutCalculation), naming where it stands. Nothing without a transfer.
void NoteCommentedOutCalculation(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* element,
                                 const Error& parsed);
/// A failure to parse a formula that names what the file lacks (`DBCalcParse::NamesMissing`), told with the name that
/// did not resolve, as the formula writes it ("The field "Gone::Total" is missing"); any other failure, and one without
/// a name, as it stands.
Error NameUnresolved(const Error& parsed, const unistring& name);
/// Reads a calculation and its context back. Text that does not parse in the file is read as a block comment and
/// reported to the transfer object; one that no file could keep is noted as such too. False, changing nothing,
/// without the element or its text. The context is the occurrence that the document names, or `unnamed` where it
/// names none that the file has.
bool ExtractCalculation(IObjectTransfer* transfer, const TF_XML_Results& xml, const TF_XML_Result* parent,
                        Text& calculation, HBAbstractKey& context, DBTableAliasCatalog& occurrences,
                        const DBFileUser& file, std::u16string_view elementName,
                        const HBAbstractKey& unnamed = KUnknown);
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
/// The list that a "ValueListReference" element names by these of its attributes, for a reader that looks it up
/// again once the element may be folded.
HBAbstractKey FindValueList(const unistring& id, const unistring& name, const unistring& uuid,
                            DBValueListCatalog& catalog);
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

// Data sources, files of other databases, and value lists of other files. Data sources are found again by name; a
// file that cannot be opened leaves its references unresolved (KUnknown).

/// "BaseTableSourceReference" of an existing occurrence: its base table in this file, in another database file with
/// the data source (the table by its id alone while that file cannot be opened), or its ODBC source with the remote
/// table's names. Null without a transfer object.
TF_XML_Result* EmbedAliasTableSourceReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                              const DBTableAlias& occurrence);
/// Sets the occurrence's data source and base table from that element and answers the base table. A table of a file
/// that cannot be opened, or one named by its id alone, keeps the id that the document gives.
HBAbstractKey ExtractAndSetAliasTableSourceReference(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                     TF_XML_Result* parent, DBTableAlias& occurrence,
                                                     DBTableAliasCatalog* occurrences, DBTableCatalog& tables,
                                                     const unistring& ownerID);
/// "DataSourceReference" of a data source; KNull is written as this file with `placeholder`, else as unknown.
TF_XML_Result* EmbedDataSourceReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                        const HBAbstractKey& dataSource, const DBFileUser& file, bool placeholder);
/// Sets "UUID" (of a source that has a name), "name" and "id" of a data source on the element.
void SetDataSourceAttributes(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                             const HBAbstractKey& dataSource, const DBFileUser& file, bool placeholder);
/// KNull for id 0, else the data source of that name; KUnknown without the element or a match.
HBAbstractKey ExtractDataSourceReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                         const DBFileUser& file);
/// "ODBCDataSourceReference", and beside it "Source" with the identity's names when one is given.
TF_XML_Result* EmbedODBCReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                  const DBFileUser& file, const HBAbstractKey& dataSource,
                                  const ODBCTableIdentity* identity);
/// KNull without the element; else the source of that name, or KUnknown. The last two are not used.
HBAbstractKey ExtractODBCReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                   DBFileRefCatalog& catalog, const unistring& unused,
                                   const ODBCTableIdentity* identity);
/// A data source with its paths, under "DataSourceReference". Null for a key that can name no source.
TF_XML_Result* EmbedFileReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                  const DBFileUser& file, const HBAbstractKey& dataSource);
/// Reads what EmbedFileReference writes, and the older "FileReference": KNull without either, else the source of that
/// name, or KUnknown.
HBAbstractKey ExtractFileReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                   DBFileRefCatalog& catalog);
/// "ValueListReference" of a list of another file. Where that file, or the list there, cannot be found, it gives what
/// this file keeps of the list: its id and `keptName`; none for neither.
TF_XML_Result* EmbedExternalValueListReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                               const DBFileUser& file, const HBAbstractKey& dataSource,
                                               const HBAbstractKey& valueList, const unistring& keptName = {});
/// KNull without the element; the list of that name in the other file, or KUnknown. Where the other file cannot be
/// opened, the id that the element gives, and `keptName` receives its name, for the file to keep.
HBAbstractKey ExtractExternalValueListReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                                const DBFileUser& file, const HBAbstractKey& dataSource,
                                                unistring* keptName = nullptr);

// The design-report section ("DDR_INFO", which the tree's quick map must hold), and the references to its entries.
// Without the section nothing is written and the writers answer null.

/// The chunk list of a calculation as an entry of the "Calculation" section, and a "DDRREF" to it below `element`. An
/// item name that has its entry already gets a reference without a hash. Null without a transfer object.
TF_XML_Result* EmbedCalculation_ChunksOnly(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                           const Text& calculation, const HBAbstractKey& context,
                                           const DBFileUser& file, const unistring& itemName);
/// The section of that name, made when it is missing.
TF_XML_Result* CreateDDRInfoNodeSection(const unistring& sectionName, TF_XML_Results& xml);
/// A new chunk-list entry for the item, whose element name `entryName` receives; null when the item has one already.
TF_XML_Result* CreateChunkListDDRInfoNodeFor(unistring& entryName, TF_XML_Results& xml, const unistring& itemName);
/// "DDRREF" naming the entry; null for an empty entry name.
TF_XML_Result* EmbedDDRREF(const unistring& entryName, const unistring& kind, const unistring& hashValue,
                           const unistring& hashAttribute, TF_XML_Result* element, TF_XML_Results& xml);
/// A step's text as a new entry of the "Script" section, and a "DDRREF" to it.
TF_XML_Result* EmbedScript_StepTextOnly(TF_XML_Results& xml, TF_XML_Result* element, const unistring& stepText,
                                        const unistring& hash, const unistring& itemName);
/// A field's data source as a new entry of the "FieldReference" section, and a "DDRREF" to it.
TF_XML_Result* EmbedExternal_DataSourceReferenceOnly(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                     TF_XML_Result* element, const HBAbstractKey& dataSource,
                                                     const DBFileUser& file, const unistring& hash, bool placeholder,
                                                     const unistring& itemName);

// Styled text: the characters with their runs of paragraph and character styles. Measures travel as whole points.

/// "Text" holding the styled text; with `convertSymbols`, merge fields and Get() functions by name. Null for an empty
/// text.
TF_XML_Result* EmbedLayoutText(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent, const Text& text,
                               bool convertSymbols, const DBFileUser& file, const unistring& localizationKey);
/// Replaces `text`; merge fields by name are resolved from the occurrence. False, with `text` empty, without the
/// element.
bool ExtractLayoutText(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent, Text& text,
                       bool convertSymbols, const DBFileUser& file, const HBAbstractKey& occurrence);
/// "StyledText": "Data", then the runs of character and of paragraph styles that have anything to say. Null for an
/// empty text.
TF_XML_Result* EmbedStyledText(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent, const Text& text,
                               const DBFileUser& file, const unistring& localizationKey);
/// Replaces `text`. False, with `text` empty, without "StyledText" or its "Data".
bool ExtractStyledText(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent, Text& text,
                       const DBFileUser& file);
/// "Style" of a paragraph; null, with nothing left behind, when every carried value is the default and the mask is 0.
TF_XML_Result* EmbedParagraphStyle(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                   const ParagraphStyle& style);
/// Sets what the "Style" child gives, with its mask bits. False without it.
bool ExtractParagraphStyle(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                           ParagraphStyle& style);

// Library binary data: a reference to the file's library, or, in documents that stand alone and for container data,
// the streams themselves.

/// "BinaryData" of the given data, or else of the library member. Null for KNull and for data without streams.
TF_XML_Result* EmbedLibraryBinaryData(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                      const DBFileUser& file, const HBAbstractKey& libraryKey,
                                      const HBAbstractKey& secondKey, const DBBinaryData* data);
/// The same, always with the streams.
TF_XML_Result* EmbedLibraryBinaryDataForContainerAndFileIcon(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                             TF_XML_Result* parent, const DBFileUser& file,
                                                             const HBAbstractKey& libraryKey,
                                                             const HBAbstractKey& secondKey, const DBBinaryData* data);
/// The library member whose master digest the reference gives, in this file; else KNull, and `data` (when given)
/// receives the streams of the element or of the document's library section. A stream whose stated size is not that
/// of its data leaves `data` empty and sets `error` to kXMLParseFailed.
HBAbstractKey ExtractLibraryKeyOrBinaryData(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* parent,
                                            const DBFileUser& file, DBBinaryData* data, Error* error = nullptr);

/// One "Stream" of a "StreamList", put first: its bytes in hexadecimal when there are at most 128 of them, else in
/// Base64, with their "size" and the type's characters as its "name".
TF_XML_Result* EmbedStream(TF_XML_Results& xml, TF_XML_Result* list, QuadChar type, const ByteBuffer& bytes);
/// The bytes of a "Stream" as its "type" encodes them: "Base64"; "id" with a text of at least four characters, whose
/// first four give the bytes; else hexadecimal. Sized from the text alone, whatever "size" states.
ByteBuffer ExtractStreamBytes(const TF_XML_Results& xml, const TF_XML_Result* stream);
/// The stream type that a name gives: the low bytes of its first four characters, the first one highest; missing
/// characters count as zero bytes, so that the type's text reads back as the name.
QuadChar StreamTypeFromName(const unistring& name);
/// The member of the file's own library whose master digest is `digest`, ignoring case: `candidate` when it has it,
/// else the first in key order; KNull for none. Empty digests match nothing.
HBAbstractKey FindLibraryMemberByDigest(const DBFileUser& file, const HBAbstractKey& candidate,
                                        const unistring& digest);

// Character styles, fonts and languages. A font travels by its names and code set, and gets the destination file's id.

/// "Style" with the font reference and the font style; null when neither has anything to say.
TF_XML_Result* EmbedCharacterStyle(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                   const CharacterStyle& style, const DBFileUser& file);
/// Sets what the "Style" child gives, the font as an id of this file. False without it.
bool ExtractCharacterStyle(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                           CharacterStyle& style, const DBFileUser& file);
/// Null for a font without a name.
TF_XML_Result* EmbedFontReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                  const StoredFontInfo& font);
bool ExtractFontReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, StoredFontInfo& font);
/// "FontStyle" with the size, face, mask and colour that differ from the defaults; null when none does.
TF_XML_Result* EmbedFontStyle(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                              const CharacterStyle& style);
bool ExtractFontStyle(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, CharacterStyle& style);
/// Null for no language.
TF_XML_Result* EmbedLanguageReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                      LocaleType language);
/// kNone without the element, and for a number that is no language.
LocaleType ExtractLanguageReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element);

// Sort specifications, member orderings and custom orders

/// "SortSpecification" with its flags and, for each entry, its fields, value list and language.
TF_XML_Result* EmbedSortSpecification(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                      const DBSortSpec& sort, const DBFileUser& file);
/// What a reader does with a reference to a member that the file lacks, beside leaving it out.
enum class Unresolved {
    kPassedOver,
    /// It is named among what the document's readers passed over (NameUnresolvedReference).
    kNamed,
};
/// The fields are those of the occurrence. Empty without the element. An entry keeps its place whether or not the
/// file has its field and value list; `unresolved` tells whether those that it lacks are named.
DBSortSpec ExtractSortSpecification(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                    const HBAbstractKey& occurrence, const DBFileUser& file, const unistring& ownerID,
                                    Unresolved unresolved = Unresolved::kPassedOver);
/// "SortOrder": the ordering in which the catalog lists its members. Null without a transfer object.
TF_XML_Result* EmbedSortOrder(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                              DBCatalog& catalog);
/// 1 when the document does not say.
uint32_t ExtractSortOrder(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, DBCatalog& catalog);
/// "CustomOrderList": the members' keys in the catalog's custom order. Null without a transfer object.
TF_XML_Result* EmbedCustomList(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                               DBCatalog& catalog);
std::vector<HBAbstractKey> ExtractCustomList(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                             DBCatalog& catalog);
/// When an add-on is installed or updated, its members are made anew in ascending order of their keys, after
/// `keyAfter` (or, for KBegin, `baseKey`): the keys they will get, in the order given. Other modes keep the keys.
std::vector<HBAbstractKey> GetCustomListForNewFile(const std::vector<HBAbstractKey>& keys, uint32_t mode,
                                                   const HBAbstractKey& baseKey, const HBAbstractKey& keyAfter);

// Local CSS of styled items, the named styles of a layout, and the grid of a layout part

/// The style's local values as CSS under the element name, with its custom style's name, display name and type; null
/// when it has none. The layout transfer with its full-CSS flag also writes the merged style as "FullCSS".
TF_XML_Result* EmbedLocalCSS(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                             const ObjectStyle& style, const DBFileUser& file, const unistring& elementName,
                             const TFLayout* layout, const unistring& customStyleType);
/// Where the style's custom style is defined: "ThemeCustomStyle", "LayoutCustomStyle" or "ObjectCustomStyle".
unistring GetCustomStyleType(const ObjectStyle& style, const TFLayout* layout);
/// Applies each element of that name, and "FullCSS" unless skipped; whether the last element of the name had CSS.
bool ExtractLocalCSS(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, ObjectStyle& style,
                     ImageMemoryManager* images, const DBFileUser& file, const unistring& elementName,
                     bool skipFullCSS);
/// "LayoutCustomStyle" with each named style of the layout that has CSS; null without named styles.
TF_XML_Result* EmbedCustomLayoutStyles(TF_XML_Results& xml, TF_XML_Result* element, const DBFileUser& file,
                                       const TFLayout& layout);
/// "Display" with the part's grid; null when it has none.
TF_XML_Result* EmbedCorvanGrid(TF_XML_Results& xml, TF_XML_Result* element, const LayoutPart& part);
/// A size of 0, or none, keeps the part's own.
void ExtractAndSetCorvanGrid(TF_XML_Results& xml, TF_XML_Result* element, LayoutPart& part);

// Layouts, scripts, base directories, menu sets, script triggers and tooltips. Names pass through the transfer
// object's strings manager, so the writers need one.

/// Null for a member that does not exist.
TF_XML_Result* EmbedLayoutReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                    const TFLayout& layout);
TF_XML_Result* EmbedScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                    const TFScript& script);
TF_XML_Result* EmbedCallbackScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                            const TFScript& script);
TF_XML_Result* EmbedBaseDirectoryReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                           const DBBaseDirectoryEntry& entry);
/// A missing menu set is written with a placeholder name and no UUID.
TF_XML_Result* EmbedCustomMenuSetReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                           const HBAbstractKey& menuSet, const DBFileUser& file);
/// KNull without the element.
HBAbstractKey ExtractLayoutReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                     TFLayoutCatalog& layouts);
/// KUnknown without the element or a match; "uid" stands for a missing "UUID".
HBAbstractKey ExtractScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                     TFScriptCatalog& scripts, const unistring& ownerID);
/// As above; an index of the scripts by their UUIDs, of the same owner id, spares a walk through them for each
/// reference.
HBAbstractKey ExtractScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                     TFScriptCatalog& scripts, const unistring& ownerID,
                                     ObjectTransfer_MemberUUIDIndex* index);
HBAbstractKey ExtractCallbackScriptReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                             TFScriptCatalog& scripts, const unistring& ownerID);
/// The id of the directory that a "Remote" element names by name and UUID, with its relative flag; 0 for none.
uint32_t ExtractBaseDirectoryReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                       DBBaseDirectoryCatalog& directories, unistring& name, bool& relative,
                                       const unistring& ownerID);
/// KStandardMenuSet for id 1, KUnknown for id 0; KNull without the element or outside the application's files.
HBAbstractKey ExtractCustomMenuSetReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                            const DBFileUser& file, TFCustomMenuSetCatalog* menuSets);
/// "ScriptTrigger" with its modes and event, the script (of this file or of the trigger's other file) and its
/// parameter.
TF_XML_Result* EmbedScriptTrigger(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                  const ScriptTrigger& trigger, const DBFileUser& file,
                                  const unistring& localizationPrefix);
/// A new trigger from a "ScriptTrigger" element, with the script looked up in the file that the trigger names; null
/// for another element or one without an event.
std::unique_ptr<ScriptTrigger> ExtractScriptTrigger(IObjectTransfer* transfer, TF_XML_Results& xml,
                                                    TF_XML_Result* element, const DBFileUser& file);
/// Whether a reference names a member at all: one with the id 0, or with the id -1 or none and no name, is a writer's
/// mark for none, or for one that its file already lacked. False for a null reference.
bool NamesMember(const TF_XML_Results& xml, const TF_XML_Result* reference);
/// Marks `reference` passed over as one that names a member that the file lacks (TF_XML_Results::PassOverUnresolved),
/// unless `resolved` or it names none (NamesMember).
void NameUnresolvedReference(const TF_XML_Results& xml, const TF_XML_Result* reference, bool resolved);
/// The object's tooltip calculation as "Tooltip"; nothing for an object without one.
void EmbedTooltip(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, const LayoutObject& object,
                  const DBFileUser& file);
/// Whether a tooltip was read.
bool ExtractTooltip(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, Text& text,
                    const DBFileUser& file);

// Find requests and privilege sets

/// "FindRequestSet" with each request's action and criteria; null for a set without requests.
TF_XML_Result* EmbedFindRequest(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                const std::shared_ptr<DBRequestSet>& requests);
/// A new set of the requests of a "FindRequestSet" element; empty for any other element.
std::shared_ptr<DBRequestSet> ExtractFindRequest(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                                 const DBFileUser& file, const unistring& ownerID);
TF_XML_Result* EmbedPrivilegeSetReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                          const HBAbstractKey& privilegeSet, const DBFileUser& file);
/// The built-in sets by id (where the name is empty or the set's own), others by name; KNull without the element,
/// KUnknown for id 0 or no match. `reference`, when given, is read in place of the child of `element`.
HBAbstractKey ExtractPrivilegeSetReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                           const DBFileUser& file, TF_XML_Result* reference);
/// The key of the built-in set that a document's id stands for, where the name is empty or that set's own, ignoring
/// case; KNull for any other id or name.
HBAbstractKey BuiltInPrivilegeSet(int64_t id, const unistring& name);
/// Whether a "PrivilegeSetReference" names a set, so that finding none is a fault of the document: false for a
/// reference to no set (id 0) and for the writer's name of a set that its own file lacked.
bool NamesMissingPrivilegeSet(const TF_XML_Results& xml, const TF_XML_Result* reference);
/// The key of the built-in set of the id, whatever name a reference gives it, with that set's own name; KNull for
/// another id.
HBAbstractKey BuiltInPrivilegeSetOfId(int64_t id, unistring* name = nullptr);
/// Whether the document that holds `element` brings a privilege set of its own under the id or the name.
bool DocumentHasPrivilegeSet(const TF_XML_Results& xml, const TF_XML_Result* element, int64_t id,
                             const unistring& name);
/// The set that a reference of the id and the name stands for, as ExtractPrivilegeSetReference finds it.
HBAbstractKey FindPrivilegeSet(const DBFileUser& file, int64_t id, const unistring& name);

// Digests, tokens, account names and passwords. A password travels as its salt and hash only, never in the clear.

TF_XML_Result* EmbedSHA256(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, const SHA256& digest,
                           const unistring& elementName);
/// False without the element or for text that is no digest.
bool ExtractSHA256(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element, SHA256& digest,
                   const unistring& elementName);
TF_XML_Result* EmbedDBAuthFileToken(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                    const DBAuthFileToken& token, const unistring& elementName);
bool ExtractDBAuthFileToken(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                            DBAuthFileToken& token, const unistring& elementName);
/// The text under "INSECURE_TEXT" in the named element.
TF_XML_Result* EmbedSecureText(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                               const unistring& text, const unistring& elementName);
/// The named element, or null; `text` changes only when it holds "INSECURE_TEXT".
TF_XML_Result* ExtractSecureText(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                 unistring& text, const unistring& elementName);
/// The stored password's salt ("Context") and hash ("Data") in Base64.
TF_XML_Result* EmbedDBPassword(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                               const DBPassword& password, const unistring& elementName);
/// Sets the password only from a salt of 10 and a hash of 20 bytes. Returns the named element, or null.
TF_XML_Result* ExtractDBPassword(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                 DBPassword& password, const unistring& elementName);
TF_XML_Result* EmbedAccountName(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                const unistring& name);
/// Also the older forms under "INSECURE_TEXT" of "AccountName" or of "UserName".
TF_XML_Result* ExtractAccountName(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                  unistring& name);
/// "PasswordEncrypted"
TF_XML_Result* EmbedAccountPassword(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                    const DBPassword& password);
/// Also the older "INSECURE_PASSWORD". Without either the password becomes the empty one, and the answer is null.
TF_XML_Result* ExtractAccountPassword(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                      DBPassword& password);

// Custom function and persistent-store references, path lists, add-on file names, step indexes and quoting

TF_XML_Result* EmbedCustomFunctionReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                            const unistring& id, const unistring& name, const unistring& uuid);
/// KNull without the element; the match in the file's custom functions, or KUnknown.
HBAbstractKey ExtractCustomFunctionReference(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                                             const DBFileUser& file);
/// The entry of the catalog that the element names by "id", "name" and its "UUID" child; KUnknown for none.
HBAbstractKey ExtractPStoreKey(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* entry,
                               DBPStoreCatalog& catalog);
TF_XML_Result* EmbedUniversalPathList(TF_XML_Results& xml, TF_XML_Result* element,
                                      const std::vector<UniversalPath>& paths);
/// Replaces `paths`. Null without "UniversalPathList".
TF_XML_Result* ExtractUniversalPathList(TF_XML_Results& xml, TF_XML_Result* element, std::vector<UniversalPath>& paths);
/// The package's language file for the file's language, or for the main one when the folder lacks it.
unistring DetermineLanguageXMLFilename(const DBFileUser& file, const UniversalPath& folder, bool useDefaultLanguage);
/// The package's record file for the language, else that of the main language, else the older single one; empty
/// when the folder holds none of them.
unistring DetermineRecordsXMLFilename(const DBFileUser& file, const UniversalPath& folder, bool useDefaultLanguage);
/// Every name that DetermineRecordsXMLFilename may give, whatever the language.
std::vector<unistring> RecordsXMLFilenames();
void EmbedIndexNumber(TF_XML_Results& xml, TF_XML_Result* element, uint16_t index);
unistring WrapInQuotes(const unistring& text);
/// The text between two enclosing double quotes; any other text as it is.
unistring UnwrapQuotes(const unistring& text);

// Tag lists

/// "TagList" with the member's own tags; the identity marks of the storage engine stay behind. Null when there are
/// none to write, unless `writeAlways`.
TF_XML_Result* EmbedTagList(IObjectTransfer* transfer, TF_XML_Results& xml, TF_XML_Result* element,
                            const unistring& tagText, bool writeAlways);
/// Replaces `tags`. False without "TagList".
bool ExtractTagList(IObjectTransfer* transfer, TF_XML_Results& xml, const TF_XML_Result* element,
                    std::vector<unistring>& tags);
/// Adds the tags to the member, but none that marks the identity of a member of another file.
void ExtractAndSetTagList(IObjectTransfer* transfer, TF_XML_Results& xml, const TF_XML_Result* element,
                          DBCatalogCommon* member);

}  // namespace ObjectTransferUtility

}  // namespace Zelto
