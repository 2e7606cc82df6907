/*
 * Writes a portal as a child element of its object's node and builds a portal back from that
 * element. The writer hands WriteKind a lambda that fills the element with the contained objects,
 * the filter, the sort, the options and the table occurrence. The reader first takes what other
 * kinds of object have too, then opens the portal's own element. There the occurrence has to be
 * resolved before the sort, because the sort's fields are looked up from it.
 */
#include "basekit/locale/Locale.h"
#include "basekit/text/Text.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/schema/DBSortSpec.h"
#include "datacore/schema/DBTableAliasCatalog.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/kinds/PortalLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

namespace {

using Node = TF_XML_Result;

constexpr std::u16string_view kPortalSuffix = u"Portal";

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_Portal(TF_XML_Results& xml, TF_XML_Result* element,
                                                                 LayoutObject* object, TFLayout& layout) {
    // The lambda fills just the portal's own element. It captures by reference, so it uses the
    // caller's `xml` and `layout` directly.
    return WriteKind<PortalLayoutObject>(
        xml, element, object, layout, kXMLEngine_Portal_Tag, [&](PortalLayoutObject* portal, Node* portalElement) {
            const DBFileUser& file = layout.GetFileUser();
            WriteObjectList(xml, portalElement, portal->GetCanonicalList(), layout);
            HBAbstractKey context;
            Text filter;
            // The filter gives its text in the layout's conventions, which are the file's.
            Locale locale = file.GetLocale();
            // A false result from the getter means success, so a filter is written when the call
            // succeeds and leaves some text. A failed or empty filter gives no calculation
            // element, and the reader then sets none.
            if (!portal->GetFilterCalcText(context, filter, locale) && !filter.empty()) {
                ObjectTransferUtility::EmbedCalculation(this, xml, portalElement, filter, context, file,
                                                        kXMLEngine_Calculation_Tag,
                                                        CalculationName(*portal, kPortalSuffix));
            }
            if (const DBSortSpec* sort = portal->GetSortSpecContent()) {
                ObjectTransferUtility::EmbedSortSpecification(this, xml, portalElement, *sort, file);
            }
            // The flags are the text of the options element, while the row count and initial row
            // are its attributes. If the element cannot be added, both attributes are skipped with
            // it.
            if (Node* options = xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(portal->GetPortalFlags()),
                                             portalElement)) {
                xml.SetAttribute(kXMLEngine_show_Attribute, unistring::NumToString(portal->GetRowCount()), options);
                // The cast makes the number signed: an initial row of 65535 is written as -1.
                xml.SetAttribute(kXMLEngine_index_Attribute,
                                 unistring::NumToString(static_cast<int16_t>(portal->GetInitialRow())), options);
            }
            // The key is held in a local because the call below takes its address.
            const HBAbstractKey occurrence = portal->GetTableAliasKey();
            ObjectTransferUtility::EmbedTableAliasReference(this, xml, portalElement, file.GetTableAliasCatalog(),
                                                            &occurrence, false);
        });
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_Portal(TF_XML_Results& xml, TF_XML_Result* element,
                                                                  LayoutPart* part, ContainerLayoutObject* container,
                                                                  TFLayout& layout) {
    bool replaced = false;
    // `replaced` is handed in here and looked at once more at the end, so the replacement is
    // counted after the whole portal has been read. A null portal returns early and counts
    // nothing.
    auto* portal = BeginKindRead<PortalLayoutObject>(xml, element, container, replaced);
    if (!portal) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *portal);
    ReadObjectStyle(xml, element, *portal, file, false);
    ReadSharedSections(xml, element, *portal, file, true);

    if (Node* portalElement = xml.GetNextChildByName(kXMLEngine_Portal_Tag, element)) {
        HBAbstractKey occurrence = ObjectTransferUtility::ExtractTableAliasReference(
            this, xml, portalElement, file.GetTableAliasCatalog(), GetOwnerID());
        // This call has to see the key as it was extracted. Once KUnknown has become KNull below,
        // an unresolved occurrence can no longer be told from none.
        NameUnresolved(xml, kXMLEngine_TableOccurrenceReference_Tag, portalElement, occurrence);
        // An occurrence that the file lacks leaves the portal on none.
        if (occurrence == KUnknown) occurrence = KNull;
        portal->SetTableAliasKey(occurrence);
        if (const Node* options = xml.GetNextChildByName(kXMLEngine_Options_Tag, portalElement)) {
            portal->SetPortalFlags(static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(options).StringToNum()));
            portal->SetInitialRow(
                static_cast<uint16_t>(xml.GetAttribute(kXMLEngine_index_Attribute, options).StringToNum()));
            portal->SetRawRowCount(
                static_cast<int16_t>(xml.GetAttribute(kXMLEngine_show_Attribute, options).StringToNum()));
        }
        // The sort's fields are those of the portal's occurrence: without it they are not looked for, nor named.
        const DBSortSpec sort = ObjectTransferUtility::ExtractSortSpecification(
            this, xml, portalElement, occurrence, file, {},
            occurrence == KNull ? ObjectTransferUtility::Unresolved::kPassedOver
                                : ObjectTransferUtility::Unresolved::kNamed);
        // An empty sort makes no call, so whatever sort the portal holds at this point stays.
        if (!sort.empty()) portal->SetSortSpec(sort, false);
        Text filter;
        // The context starts as KUnknown and is passed on with the filter text once the extraction
        // succeeds.
        HBAbstractKey context = KUnknown;
        if (ObjectTransferUtility::ExtractCalculation(this, xml, portalElement, filter, context,
                                                      file.GetTableAliasCatalog(), file, kXMLEngine_Calculation_Tag)) {
            (void)portal->SetFilterCalcText(context, filter, file.GetLocale(), false);
        }
        ReadObjectList(xml, portalElement, part, *portal, layout);
    }
    if (replaced) CountReplacedObject();
    return portal;
}

}  // namespace Zelto
