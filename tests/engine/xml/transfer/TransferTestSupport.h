#pragma once

#include <string>
#include <vector>

#include "basekit/text/Text.h"
#include "engine/foundation/xml/TF_XML.h"
#include "engine/xml/transfer/ObjectTransferClipboardInterface.h"
#include "engine/xml/transfer/ObjectTransferServicesBase.h"

#include <gtest/gtest.h>

namespace Zelto::Test {

/// The tree as the clipboard gets it, without the declaration.
inline std::string Rendered(const RefCountedObjPtr<TF_XML_Results>& tree) {
    Text text;
    EXPECT_FALSE(TF_XML().WriteBuffer(tree, text));
    return text.GetString().ToUTF8();
}

/// The names of the node's attributes, in document order.
inline std::vector<std::string> AttributeNames(const TF_XML_Results& tree, const TF_XML_Result* node) {
    std::vector<std::string> names;
    for (const TF_XML_Result* attribute = tree.GetFirstAttribute(node); attribute; attribute = attribute->next) {
        names.push_back(attribute->name.ToUTF8());
    }
    return names;
}

/// A clipboard in memory that tells when it is destroyed.
class MemoryClipboard : public ObjectTransferClipboardInterface {
public:
    explicit MemoryClipboard(bool* destroyed = nullptr) : mDestroyed(destroyed) {}
    ~MemoryClipboard() override {
        if (mDestroyed) *mDestroyed = true;
    }
    void Put(const Text& text) override {
        mText = text.GetString();
        ++mPuts;
    }
    bool Get(Text& text) override {
        if (mText.empty()) return false;
        text = Text(mText);
        return true;
    }

    unistring mText;
    int mPuts = 0;

private:
    bool* mDestroyed;
};

/// Installs a clipboard in memory and an XML toolkit for the test, and takes them away afterwards.
class TransferServices {
public:
    TransferServices() {
        ObjectTransferServicesBase::AdoptClipboard(mClipboard = new MemoryClipboard);
        ObjectTransferServicesBase::SetXMLSupport(&mXML);
        ObjectTransferServicesBase::SetSource(u"TransferTest");
    }
    ~TransferServices() {
        ObjectTransferServicesBase::DestroyClipboard();
        ObjectTransferServicesBase::SetXMLSupport(nullptr);
        ObjectTransferServicesBase::SetSource({});
    }
    TransferServices(const TransferServices&) = delete;
    TransferServices& operator=(const TransferServices&) = delete;

    MemoryClipboard& Clipboard() const { return *mClipboard; }
    std::string ClipboardText() const { return mClipboard->mText.ToUTF8(); }
    void SetClipboardText(const std::string& text) const { mClipboard->mText = unistring::FromUTF8(text); }

private:
    TF_XML mXML;
    MemoryClipboard* mClipboard;
};

}  // namespace Zelto::Test
