#include "map/geometry/common_utils.h"

namespace garden {

int CommonUtils::CheckForEmptySpaceAroundMediaItem(const ui::Element& element, const ui::Element& container,
                                                   ui::Vec2& topleft, ui::Vec2& bottomRight)
{
    const ui::Rect& box = element.layout();
    const ui::Rect& area = container.layout();
    const ui::Vec2 tl = element.ChangeCoordinatesTo(container, ui::Vec2{0, 0});
    const ui::Vec2 br = element.ChangeCoordinatesTo(container, ui::Vec2{box.width, box.height});
    topleft = tl;
    bottomRight = {area.width - br.x, area.height - br.y};
    int flags = 0;
    if (tl.x > 0) {
        flags |= kEmptyLeft;
    }
    if (tl.y > 0) {
        flags |= kEmptyTop;
    }
    if (br.x < area.width) {
        flags |= kEmptyRight;
    }
    if (br.y < area.height) {
        flags |= kEmptyBottom;
    }
    return flags;
}

void CommonUtils::SetTransformOrigin(ui::Element& element, const ui::Element& container, ui::Length x,
                                     ui::Length y)
{
    const ui::Vec2 before = element.ChangeCoordinatesTo(container, ui::Vec2{0, 0});
    element.SetTransformOrigin(ui::TransformOrigin{x, y, 0});
    const ui::Vec2 after = element.ChangeCoordinatesTo(container, ui::Vec2{0, 0});
    const ui::Vec3 t = element.translate();
    element.SetTranslate({t.x + before.x - after.x, t.y + before.y - after.y, t.z});
}

void CommonUtils::SetTransformOrigin(ui::Element& element, const ui::Element& container,
                                     const ui::TransformOrigin& to)
{
    SetTransformOrigin(element, container, to.x, to.y);
}

}  // namespace garden
