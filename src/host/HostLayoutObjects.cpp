/*
 * Turns layout objects into a clipboard XML document and such a document back into layout objects.
 * Copy only loads the layout, picks the objects and streams them through a writer into a buffer;
 * Paste opens the layout, lets a reader append the objects, and then ends in either an abort or a
 * commit. The two meet in the enclosing rectangle: Copy writes it at the head of the list, and
 * Paste measures its shift from it.
 */
#include "host/HostLayoutObjects.h"

#include "basekit/core/ByteBuffer.h"
#include "datacore/resource/DBResource.h"
#include "datacore/resource/ErrorMessages.h"
#include "datacore/store/DBError.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/TFLayoutCatalog.h"
#include "engine/layout/objects/ContainerLayoutObject.h"
#include "engine/layout/objects/LayoutObjectStore.h"
#include "engine/session/TFFileUser.h"
#include "engine/xml/classic/layout/XMLIStreamLayout.h"
#include "engine/xml/classic/layout/XMLOStreamLayout.h"
#include "host/HostError.h"
#include "strings/host.h"
#include "strings/logs.h"

namespace Zelto::HostLayoutObjects {

namespace {

/// The top-level objects to copy, in the order asked for; kDataMissing when a key names none.
Error Selection(const TFLayout& layout, const std::vector<HBAbstractKey>& keys, std::vector<LayoutObject*>& objects) {
    // With no keys, the order is that of the root container. An object inside another one is
    // refused like an unknown key, and a key given twice puts its object in twice.
    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    if (keys.empty()) {
        for (LayoutObject* object : root) objects.push_back(object);
        return {};
    }
    for (const HBAbstractKey& key : keys) {
        LayoutObject* object = layout.GetObjectStore().Get(key);
        if (!object || object->GetParent() != &root) return Error::kDataMissing;
        objects.push_back(object);
    }
    return {};
}

}  // namespace

Error Copy(TFFileUser& file, const HBAbstractKey& layoutKey, const std::vector<HBAbstractKey>& keys,
           std::string& document) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFLayout layout(file.GetLayoutCatalog(), layoutKey);
    if (const Error error = layout.LoadLayout()) return error;
    std::vector<LayoutObject*> objects;
    if (const Error error = Selection(layout, keys, objects)) return error;

    CoordRect enclosing;
    for (size_t i = 0; i < objects.size(); ++i) {
        const CoordRect bounds = objects[i]->GetGlobalBounds();
        // The first bounds replace the default rectangle instead of joining it, so it has no part
        // in the union.
        enclosing = i == 0 ? bounds : enclosing.Union(bounds);
    }
    TF_XML xml;
    ByteBuffer bytes;
    XMLOStreamLayout writer(&xml, layout, file.GetFontCatalog(), bytes, false, false);
    try {
        writer.BeginListForClipboardXML(enclosing);
        for (LayoutObject* object : objects) writer.SaveLayoutObjects(*object, true, false);
        writer.EndListForClipboardXML();
    } catch (const DBError& error) {
        // A DBError thrown while writing becomes the return value, and `document` keeps what it
        // held, since it is assigned only after the list has ended.
        return error;
    }
    document.assign(bytes.AsStringView());
    return {};
}

Error Paste(TFFileUser& file, const HBAbstractKey& layoutKey, const std::string& document, const CoordPoint* where,
            std::vector<HBAbstractKey>* pasted, std::vector<unistring>* commentedOut) {
    if (Error closed = HostError::NotOpen(file)) return closed;
    TFLayout layout(file.GetLayoutCatalog(), layoutKey);
    if (const Error error = layout.Open()) return error;
    TF_XML xml;
    XMLIStreamLayout reader(&xml, layout, file.GetFontCatalog(), document.data(),
                            static_cast<unsigned>(document.size()), nullptr);
    if (reader.AppendLayoutObjects() == 0) {
        // The layout is already open here, so it is given up before returning.
        layout.Abort();
        return Error::kWrongFileType;
    }
    if (commentedOut) *commentedOut = reader.GetCommentedOutFormulas();
    CoordRect enclosing;
    reader.GetEnclosingRect(enclosing);
    ContainerLayoutObject& root = layout.GetObjectStore().GetRoot();
    for (LayoutObject* object : reader.GetAppendedObjects()) {
        // Nested objects among those appended are neither shifted nor reported.
        if (object->GetParent() != &root) continue;
        if (where) {
            CoordRect bounds = object->GetBounds();
            // All objects shift by the same amount, which keeps their distances: with the
            // selection's corner at (100, 50) and `where` at (20, 30), an object at (130, 60)
            // lands at (50, 40).
            bounds.Offset(where->x - enclosing.left, where->y - enclosing.top);
            object->SetBounds(bounds);
        }
        if (pasted) pasted->push_back(object->GetKey());
    }
    layout.SetChanged();
    return layout.Commit();
}

}  // namespace Zelto::HostLayoutObjects
