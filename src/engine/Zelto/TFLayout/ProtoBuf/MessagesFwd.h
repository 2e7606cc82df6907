#pragma once

// Forward declarations of the stored messages. Our headers include this file; only source files include the generated
// ones ("engine/Zelto/TFLayout/ProtoBuf/Style.pb.h" and its three siblings). Many messages share their name with the
// class that they store, so the namespace is always spelled out.

namespace TFLayoutPB {

// Style.proto
class BackgroundPosition;
class BackgroundRepeat;
class BackgroundSize;
class BorderImageInfo;
class BorderImageRepeatInfo;
class BoxShadow;
class ColorStop;
class ColorValue;
class ComponentStatePropSet;
class Coord;
class Gradient;
class Image;
class LengthValue;
class ParagraphTabInfo;
class Property;
class PropertySet;
class StyleSet;
class TextOutline;
class TextShadow;

// Theme.proto
class CustomStyleSet;
class NameValuePair;
class ObjectTypeStyleSet;
class ThemeMetadata;
class ThemeMetadataSet;
class ThemeStyles;

// LayoutObject.proto
class ButtonLayoutObject;
class CFCondition;
class DotLayoutObject;
class DotPanelLayoutObject;
class ExternalLayoutObject;
class FieldLayoutObject;
class FieldSpec;
class GraphicLayoutObject;
class GroupLayoutObject;
class LayoutObject;
class LayoutObjectStore;
class ObjectStyle;
class PopoverButtonLayoutObject;
class PopoverLayoutObject;
class PortalLayoutObject;
class Rect;
class ScriptStep;
class SegmentedBarLayoutObject;
class ShapeLayoutObject;
class TabLayoutObject;
class TabPanelLayoutObject;
class TextLayoutObject;

// TFLayout.proto
class LayoutDef;
class PartDef;

}  // namespace TFLayoutPB
