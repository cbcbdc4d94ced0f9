#pragma once

#include <string>

#include "engine/base/WeakPtr.h"
#include "framework/views/LumoBaseView.h"

// One icon of an item list: the item's number (negative: cannot be dragged out), its category,
// its picture file and its owning list. It never takes a touch itself; the list does.
class LumoListIconView : public LumoBaseView {
  public:
    // The chosen icon's tint.
    static constexpr uint8_t kGrey = 166;

    // Chosen by a tap or by a drop; the stations' icons decide what that does.
    virtual void onClick() {}
    virtual int getIconNum() const { return iconNum_; }
    virtual void setIconNum(int number) { iconNum_ = number; }
    virtual int getIconStyle() const { return iconStyle_; }
    virtual void setIconStyle(int style) { iconStyle_ = style; }
    virtual eng::Node* getListView() const { return listView_.get(); }
    virtual void setListView(eng::Node* list) { listView_ = list; }
    virtual const std::string& getFileName() const { return fileName_; }
    virtual void setFileName(const std::string& file) { fileName_ = file; }
    virtual const std::string& getIconName() const { return iconName_; }
    virtual void setIconName(const std::string& name) { iconName_ = name; }

    // Shows the picture as the icon: inside an existing child "icon", or as that child, the
    // icon then being 1.28 times the picture's size.
    void addFile(const std::string& file);
    void onClickEffect(bool selected);

  protected:
    int iconNum_ = 0;
    int iconStyle_ = 0;
    eng::WeakPtr<eng::Node> listView_;
    std::string fileName_;
    std::string iconName_;
};
