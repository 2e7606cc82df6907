#include "basekit/core/QuadChar.h"
#include "basekit/text/Text.h"
#include "datacore/calc/DBDataType.h"
#include "datacore/file/DBFileUser.h"
#include "datacore/resource/DBResource.h"
#include "engine/foundation/xml/TF_XML_Results.h"
#include "engine/layout/TFLayout.h"
#include "engine/layout/objects/kinds/ExternalLayoutObject.h"
#include "engine/xml/transfer/ObjectTransferUtility.h"
#include "engine/xml/transfer/layouts/ObjectTransferLayoutsKinds.h"

namespace Zelto {

ChartXMLHook gSaveAsXML = nullptr;
ChartXMLHook gLoadFromXML = nullptr;

namespace {

using Node = TF_XML_Result;

/// A web viewer keeps its settings in these calculations.
constexpr int16_t kWebViewerCalculationCount = 12;
constexpr std::u16string_view kWebViewerSuffix = u"WebViewer";
/// What an object of a kind that the transfer does not know holds in its document.
constexpr int64_t kUnknownExternalTextId = 1156;

}  // namespace

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_External(TF_XML_Results& xml, TF_XML_Result* element,
                                                                   LayoutObject* object, TFLayout& layout) {
    return WriteKind<ExternalLayoutObject>(
        xml, element, object, layout, kXMLEngine_External_Tag,
        [&](ExternalLayoutObject* external, Node* externalElement) {
            xml.SetAttribute(kXMLEngine_index_Attribute, unistring::NumToString(external->GetExternalSubType()),
                             externalElement);
            xml.SetAttribute(kXMLEngine_name_Attribute, external->GetTypeName(), externalElement);
            const QuadChar type = external->GetExternalTypeID();
            xml.SetAttribute(kXMLEngine_type_Attribute, type.GetQuadAsText(), externalElement);
            if (type == QuadChar::kObjType_Webviewer) {
                XMLSerialize_Object_External_WebViewer(xml, externalElement, external, layout);
            } else if (type == QuadChar::kObjType_Chart) {
                Node* chart = xml.AddChild(kXMLEngine_Chart_Tag, {}, externalElement);
                if (gSaveAsXML) gSaveAsXML(xml, chart, *external);
            } else {
                xml.AddChild(kXMLEngine_Unknown_Value,
                             DBResource::GetResourceString(StringTable::kGeneral, kUnknownExternalTextId),
                             externalElement);
            }
            xml.AddChild(kXMLEngine_Options_Tag, unistring::NumToString(external->GetExternalFlags()), externalElement);
        });
}

TF_XML_Result* ObjectTransferLayouts::XMLSerialize_Object_External_WebViewer(TF_XML_Results& xml,
                                                                             TF_XML_Result* externalElement,
                                                                             LayoutObject* object, TFLayout& layout) {
    if (!externalElement || !object) return nullptr;
    Node* viewer = xml.AddChild(kXMLEngine_WebViewer_Tag, {}, externalElement);
    Node* parameters = xml.AddChild(kXMLEngine_ParameterValues_Tag, {}, viewer);
    if (!parameters) return viewer;
    uint32_t written = 0;
    for (int16_t number = kWebViewerCalculationCount - 1; number >= 0; --number) {
        Text text;
        if (object->GetCalculationText(text, number) || text.empty()) continue;
        Node* parameter = xml.AddChild(kXMLEngine_Parameter_Tag, {}, parameters);
        ObjectTransferUtility::EmbedCalculation(this, xml, parameter, text, KUnknown, layout.GetFileUser(),
                                                kXMLEngine_Calculation_Tag, CalculationName(*object, kWebViewerSuffix));
        xml.SetAttribute(kXMLEngine_id_Attribute, unistring::NumToString(number), parameter);
        ++written;
    }
    xml.SetAttribute(kXMLEngine_membercount_Attribute, unistring::NumToString(written), parameters);
    return viewer;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_External(TF_XML_Results& xml, TF_XML_Result* element,
                                                                    LayoutPart* part, ContainerLayoutObject* container,
                                                                    TFLayout& layout) {
    bool replaced = false;
    unistring sourceUUID;
    auto* external = static_cast<ExternalLayoutObject*>(
        PlaceAndReadBase(xml, element, std::make_unique<ExternalLayoutObject>(), container, sourceUUID, replaced));
    if (!external) return nullptr;
    const DBFileUser& file = layout.GetFileUser();
    XMLDeserialize_Object_ExtendedAttributes(xml, element, *external);
    ReadObjectStyle(xml, element, *external, file, false);
    ReadSharedSections(xml, element, *external, file, true);
    if (Node* externalElement = xml.GetNextChildByName(kXMLEngine_External_Tag, element)) {
        external->SetExternalTypeID(QuadChar::FromText(xml.GetAttribute(kXMLEngine_type_Attribute, externalElement)));
        external->SetExternalSubType(
            static_cast<uint16_t>(xml.GetAttribute(kXMLEngine_index_Attribute, externalElement).StringToNum()));
        for (Node* child = xml.GetFirstChild(externalElement); child; child = child->next) {
            if (child->name.CaseInsensitiveEqual(kXMLEngine_Options_Tag)) {
                external->SetExternalFlags(
                    static_cast<uint16_t>(xml.GetNodeValueWithoutCDATAIfPresent(child).StringToNum()));
            } else if (child->name.CaseInsensitiveEqual(kXMLEngine_WebViewer_Tag)) {
                XMLDeserialize_Object_External_WebViewer(xml, child, part, container, external, layout);
            } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Chart_Tag)) {
                if (gLoadFromXML) {
                    gLoadFromXML(xml, child, *external);
                } else if (!child->FirstChild() && child->value.empty()) {
                    // Without the hook the writer leaves the chart's element empty, and there is nothing to read.
                    xml.MarkReadWhole(child);
                }
            } else if (child->name.CaseInsensitiveEqual(kXMLEngine_Unknown_Value)) {
                // The writer's words for people about a kind that it does not know.
                xml.MarkReadWhole(child);
            }
        }
    }
    // The base properties are read again over what the type brought with it.
    XMLDeserialize_Object_BasicProperties(xml, element, *external, sourceUUID);
    if (replaced) CountReplacedObject();
    return external;
}

LayoutObject* ObjectTransferLayouts::XMLDeserialize_Object_External_WebViewer(TF_XML_Results& xml,
                                                                              TF_XML_Result* webViewerElement,
                                                                              LayoutPart*, ContainerLayoutObject*,
                                                                              LayoutObject* object, TFLayout& layout) {
    if (!webViewerElement || !object) return object;
    const DBFileUser& file = layout.GetFileUser();
    Node* parameters = xml.GetNextChildByName(kXMLEngine_ParameterValues_Tag, webViewerElement);
    for (Node* parameter = xml.GetFirstChild(parameters); parameter; parameter = parameter->next) {
        Text text;
        HBAbstractKey context = KUnknown;
        if (!ObjectTransferUtility::ExtractCalculation(this, xml, parameter, text, context, file.GetTableAliasCatalog(),
                                                       file, kXMLEngine_Calculation_Tag)) {
            continue;
        }
        const auto number = static_cast<int16_t>(xml.GetAttribute(kXMLEngine_id_Attribute, parameter).StringToNum());
        (void)object->SetCalculation(text, DBDataType::kText, number);
    }
    return object;
}

}  // namespace Zelto
