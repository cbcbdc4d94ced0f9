// Node paths of the play scripts: names through unnamed nodes, "*", dead ends backed out of, and
// the listing of the paths on screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/WeakPtr.h"
#include "engine/scene/Node.h"
#include "host/NodePath.h"

namespace {

eng::Node* child(eng::Node* parent, const std::string& name) {
    eng::Node* node = eng::Node::create();
    node->setName(name);
    parent->addChild(node);
    return node;
}

TEST(NodePath, FindsNamesThroughUnnamedNodesAndBacksOutOfDeadEnds) {
    // root
    //   (unnamed layer)
    //     (unnamed view)
    //       panel            <- has no "ok"
    //   (unnamed layer)
    //     panel
    //       ok
    //     box
    //       ok
    //   banner (hidden)
    //     label
    eng::RefPtr<eng::Node> root = eng::Node::create();
    eng::Node* layer1 = child(root.get(), "");
    eng::Node* view = child(layer1, "");
    eng::Node* deadPanel = child(view, "panel");
    eng::Node* layer2 = child(root.get(), "");
    eng::Node* panel = child(layer2, "panel");
    eng::Node* panelOk = child(panel, "ok");
    eng::Node* box = child(layer2, "box");
    eng::Node* boxOk = child(box, "ok");
    eng::Node* banner = child(root.get(), "banner");
    eng::Node* label = child(banner, "label");
    banner->setVisible(false);

    const struct {
        const char* path;
        eng::Node* expected;
    } rows[] = {
        {"panel", deadPanel},   {"panel/ok", panelOk},   {"box/ok", boxOk},
        {"*/ok", panelOk},      {"banner/label", label}, {"ok", nullptr},
        {"box/panel", nullptr}, {"nothing", nullptr},    {"", nullptr},
        {"/panel", nullptr},    {"panel/", nullptr},     {"box//ok", nullptr},
    };
    for (const auto& row : rows)
        EXPECT_EQ(host::NodePath::find(root.get(), row.path), row.expected) << row.path;

    EXPECT_TRUE(host::NodePath::isShown(panelOk));
    EXPECT_FALSE(host::NodePath::isShown(label));  // a hidden ancestor hides it
    EXPECT_FALSE(host::NodePath::isShown(nullptr));

    EXPECT_EQ(host::NodePath::describeTree(root.get()),
              "panel\npanel\npanel/ok\nbox\nbox/ok\nbanner  (hidden)\nbanner/label  (hidden)");
}

}  // namespace
