/*
 * Carries the members of a library, which are sets of typed binary streams, to and from
 * "BinaryData" elements. Writing loads a member's data by key, puts out its streams as text and
 * adds a reference with the master digest and the id. Reading starts from that reference: the id
 * gives the key, the digest tells whether the content is there already, and only then are the
 * streams decoded, set and committed. ReadStreams leaves the main stream out and puts the others
 * back in reverse order of the document.
 */
#include "engine/xml/transfer/catalogs/ObjectTransferLibrary.h"

#include "basekit/core/ByteBuffer.h"
#include "basekit/core/QuadChar.h"
#include "datacore/library/DBBinaryData.h"
#include "datacore/library/DBLibrary.h"
#include "datacore/library/DBLibraryMember.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"

namespace Zelto {

namespace {

DBLibrary* AsLibrary(DBCatalog* catalog) { return dynamic_cast<DBLibrary*>(catalog); }

/// The stream type of glyph data, which stands in for the main stream.
constexpr QuadChar kGlyphType = QuadChar::kType_GLYPH;

// The result of Reset is dropped, so the caller gets no error and has to look at the data itself,
// as CallSerializeToXML does with IsEmpty.
DBBinaryData LoadMember(const DBLibrary& library, const HBAbstractKey& key) {
    DBBinaryData data;
    static_cast<void>(data.Reset(library.GetFileUser(), library.GetTableKey(), key));
    return data;
}

}  // namespace

ObjectTransferLibrary::ObjectTransferLibrary()
    : ObjectTransferMemberBase(kObjectTransferType_Library, TransferClashKind::kLibrary) {}

ObjectTransferLibrary::~ObjectTransferLibrary() = default;

bool ObjectTransferLibrary::CallSerializeToXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    if (!element) return false;
    TF_XML_Result* node = xml.AddChild(kXMLEngine_BinaryData_Tag, {}, element);
    DBLibrary* library = AsLibrary(GetCatalog());
    // The element is already added by now, so a missing library, a parent of another name or a
    // member without data leaves a bare "BinaryData" behind and still answers true.
    if (!library || !MayWriteMember(element)) return true;
    const DBBinaryData data = LoadMember(*library, GetCatalogMemberKey());
    if (data.IsEmpty()) return true;

    WriteStreams(xml, node, data);
    // The reader takes both the id and the digest from this element, and LogIdClash is handed it
    // too, so the two attributes belong together here.
    TF_XML_Result* reference = xml.AddChild(kXMLEngine_LibraryReference_Tag, {}, node);
    xml.SetAttribute(kXMLEngine_key_Attribute, data.GetMasterMD5(), reference);
    xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(GetCatalogMemberKey().GetSerialKeyValue()),
                     reference);
    return true;
}

void ObjectTransferLibrary::WriteStreams(TF_XML_Results& xml, TF_XML_Result* element, const DBBinaryData& data) {
    TF_XML_Result* list = xml.AddChild(kXMLEngine_StreamList_Tag, {}, element);
    bool hasMainStream = false;
    for (int index = 0; index < data.GetCount(); ++index) {
        const QuadChar type = data.GetType(index);
        ObjectTransferUtility::EmbedStream(xml, list, type, ByteBuffer(data.GetData(index)));
        hasMainStream = hasMainStream || type == QuadChar::kType_MAIN;
    }
    // Without a main stream a marker takes its place: an element with the main stream's name whose
    // text is the master type. ReadStreams skips it by that name, so it is never decoded as bytes.
    if (hasMainStream) return;
    // Names the master type. The reader passes over it: the type follows from the streams themselves.
    TF_XML_Result* marker = xml.AddChild(kXMLEngine_Stream_Tag, data.GetMasterType().GetQuadAsText(), list);
    xml.SetAttribute(kXMLEngine_type_Attribute, kXMLEngine_StreamTypeMarker_Value, marker);
    xml.SetAttribute(kXMLEngine_name_Attribute, QuadChar::kType_MAIN.GetQuadAsText(), marker);
}

bool ObjectTransferLibrary::CallDeserializeFromXML(TF_XML_Results& xml, TF_XML_Result* element, IObjectTransfer*) {
    BeginMemberRead();
    DBLibrary* library = AsLibrary(GetCatalog());
    if (!element || !library) return false;
    const TF_XML_Result* reference = xml.GetNextChildByName(kXMLEngine_LibraryReference_Tag, element);
    const HBAbstractKey documentKey = GetDocumentSerialKey(xml, reference);
    DBLibraryMember member(*library, KUnknown);
    // The reference is passed instead of the element, because the id and digest that a clash entry
    // needs stand there.
    if (ObtainMember(xml, reference, member, documentKey)) return false;

    // The same content is not stored twice. The member just made is dropped unstored with its handle.
    const unistring digest = xml.GetAttribute(kXMLEngine_key_Attribute, reference);
    // An id that is in use has been refused by now, so this catches the same content under another
    // id. When the document key is KUnknown the search is left out and the member is read.
    if (documentKey != KUnknown &&
        ObjectTransferUtility::FindLibraryMemberByDigest(library->GetFileUser(), documentKey, digest) != KNull) {
        return false;
    }

    // ReadStreams only ever turns this on, so it must start as false.
    bool glyph = false;
    const DBBinaryData data = ReadStreams(xml, element, glyph);
    if (glyph) member.SetGlyph(true);
    if (const Error error = member.Set(data)) {
        AbandonMember(member, error);
        return false;
    }
    DoPreCommitProcessing(&xml, element, member);
    if (const Error error = member.Commit(false, nullptr)) {
        AbandonMember(member, error);
        return false;
    }
    // Reached only after the commit, so the list does not name a member that was abandoned.
    ListMemberKey(member.GetKey());
    return true;
}

DBBinaryData ObjectTransferLibrary::ReadStreams(TF_XML_Results& xml, const TF_XML_Result* element, bool& glyph) {
    DBBinaryData data;
    const TF_XML_Result* list = xml.GetNextChildByName(kXMLEngine_StreamList_Tag, element);
    const unistring mainName = QuadChar::kType_MAIN.GetQuadAsText();
    const unistring glyphName = kGlyphType.GetQuadAsText();
    for (const TF_XML_Result* stream = xml.GetFirstChild(list); stream; stream = stream->next) {
        if (!IsNamed(stream, kXMLEngine_Stream_Tag)) continue;
        // The main stream is not taken from the document, and each stream's bytes are what its text decodes to,
        // whatever size the document states; both attributes are read all the same, so that neither is named as
        // passed over.
        static_cast<void>(xml.GetAttribute(kXMLEngine_type_Attribute, stream));
        static_cast<void>(xml.GetAttribute(kXMLEngine_size_Attribute, stream));
        const unistring name = xml.GetAttribute(kXMLEngine_name_Attribute, stream);
        if (name == mainName) continue;
        glyph = glyph || name == glyphName;
        // Each stream goes first, which restores the order in which they were written.
        const ByteBuffer bytes = ObjectTransferUtility::ExtractStreamBytes(xml, stream);
        // With the streams A and B in the document, A goes to position 0 and B then goes before
        // it, which gives B, A. A stream that cannot be inserted is left out without stopping the
        // rest. The proxy is given a pointer into bytes, which must therefore live until the call
        // is done.
        static_cast<void>(data.InsertStream(ObjectTransferUtility::StreamTypeFromName(name),
                                            BlobProxy(bytes.data(), bytes.size()), 0));
    }
    // Glyph data stands in for the main stream, so a member that has it is left without one,
    // whatever the inserts brought.
    if (glyph) data.Remove(QuadChar::kType_MAIN);
    return data;
}

void ObjectTransferLibrary::LogIdClash(const TF_XML_Results& xml, const TF_XML_Result* element,
                                       const DBCatalogMember& existing) {
    // The cast is unchecked, so the existing member must belong to a library. The digests go in
    // without quotes, which makes FormatTransferLogEntry compare them the way it compares bare
    // UUIDs.
    const auto& library = static_cast<const DBLibrary&>(existing.GetCatalog());
    WriteClashEntry(xml.GetAttribute(kXMLEngine_key_Attribute, element),
                    LoadMember(library, existing.GetKey()).GetMasterMD5());
}

}  // namespace Zelto
