#pragma once

#include <string>

#include "stations/hair/MakeHairMakeToolView.h"

// The bar of hairstyle 1, the curly style: the curler along "tishi1" and the big curler along
// "tishi2" to "tishi4", each completed stroke turning one straight strand into a curl; then the
// dryer swaps the curls for the drying armature and shows the finished curls, and the setting
// spray finishes the station. The big curler stays on the head where it was let go.
class MakeHairMakeTool1View : public MakeHairMakeToolView {
  public:
    static constexpr const char* kCurler = "juanfaqi";
    static constexpr const char* kBigCurler = "juanfaqi_da";
    static constexpr const char* kDryer = "chuifengji";
    static constexpr const char* kSpray = "dingxingji";
    static constexpr const char* kDryerSound = "chuifengji.mp3";
    static constexpr const char* kSpraySound = "pengwu.mp3";
    static constexpr int kCurls = 4;

    MakeHairMakeTool1View() : MakeHairMakeToolView(1) {}

  protected:
    bool onStyleDropBegan(eng::Touch* touch) override;
    void onStyleDropMoved(eng::Touch* touch) override;
    void onStyleDropEnded(eng::Touch* touch) override;
    // A dryer or spray drag cut off by the salon leaving ends its loop sound.
    void onDropCancelled() override;

  private:
    // The curl (1 to 4) the current step's stroke makes; 0 at a step without one.
    int getCurl() const;
    eng::Node* getPathOf(int curl) const;
    eng::Node* getTagged(const std::string& name, int tag) const;
    // The holder of the curl and drying armatures, made to show them at their own opacity.
    eng::Node* getAnimations() const;
    void onCurled(int curl);
    void onBeganDrying(eng::Touch* touch, const std::string& copyPicture);
    void onBeganSpray(eng::Touch* touch, const std::string& copyPicture);
};
