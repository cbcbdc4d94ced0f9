/*
 * Keeps one set of plain values for the whole process, read and written through matching getters
 * and setters. A setter overwrites its field at once, with no range check and no notice to anyone,
 * so a screen that shows a value must read it again to see a later change. No setter touches a
 * second field, so values that belong together have to be set one by one. The text splitter is
 * static and uses none of this state.
 */
#pragma once

#include <string>
#include <vector>

#include "engine/base/WeakPtr.h"

namespace eng {
// A forward declaration is enough here because the constructor, the destructor and setSaveFace are
// defined in the source file, which includes the full type.
class RenderTarget;
}

// The in-memory record that several screens share; nothing here is stored, every run starts from
// the defaults. Only the engine's thread touches it.
class LumoData {
  public:
    // The object is made on the first call and never deleted, so the pointer stays valid until the
    // process ends.
    static LumoData* getInstance();

    // Pieces of `text` between occurrences of `separator` (matched whole), empty pieces dropped.
    static std::vector<std::string> getStringVector(std::string text, std::string separator);

    virtual bool getISAPPQUEST() const { return isAppQuest_; }
    virtual void setISAPPQUEST(bool value) { isAppQuest_ = value; }
    virtual bool getFirstHome() const { return firstHome_; }
    virtual void setFirstHome(bool value) { firstHome_ = value; }
    // This and the next four numbers are replaced, not added to, by their setters. Counting one up
    // means reading, adding and writing back: setShiTouNum(getShiTouNum() + 1) takes 2 to 3.
    virtual int getShiTouNum() const { return shiTouNum_; }
    virtual void setShiTouNum(int value) { shiTouNum_ = value; }
    virtual int getBeiZiNum() const { return beiZiNum_; }
    virtual void setBeiZiNum(int value) { beiZiNum_ = value; }
    virtual int getShuiGuoNum() const { return shuiGuoNum_; }
    virtual void setShuiGuoNum(int value) { shuiGuoNum_ = value; }
    virtual int getYuPaoNum() const { return yuPaoNum_; }
    virtual void setYuPaoNum(int value) { yuPaoNum_ = value; }
    virtual int getBaoYangShuiNum() const { return baoYangShuiNum_; }
    virtual void setBaoYangShuiNum(int value) { baoYangShuiNum_ = value; }
    virtual int getMeiMao() const { return meiMao_; }
    virtual void setMeiMao(int value) { meiMao_ = value; }
    virtual int getYanYing() const { return yanYing_; }
    virtual void setYanYing(int value) { yanYing_ = value; }
    virtual int getYanXian() const { return yanXian_; }
    virtual void setYanXian(int value) { yanXian_ = value; }
    virtual int getJieMao() const { return jieMao_; }
    virtual void setJieMao(int value) { jieMao_ = value; }
    virtual int getSaiHong() const { return saiHong_; }
    virtual void setSaiHong(int value) { saiHong_ = value; }
    virtual int getKouHong() const { return kouHong_; }
    virtual void setKouHong(int value) { kouHong_ = value; }
    // The dress numbers do not influence one another: choosing a new value for one leaves the rest
    // as they were.
    virtual int getDressYanJing() const { return dressYanJing_; }
    virtual void setDressYanJing(int value) { dressYanJing_ = value; }
    virtual int getDressYanShi() const { return dressYanShi_; }
    virtual void setDressYanShi(int value) { dressYanShi_ = value; }
    virtual int getDressTouFa() const { return dressTouFa_; }
    virtual void setDressTouFa(int value) { dressTouFa_ = value; }
    virtual int getDressTouShi() const { return dressTouShi_; }
    virtual void setDressTouShi(int value) { dressTouShi_ = value; }
    virtual int getDressErHuan() const { return dressErHuan_; }
    virtual void setDressErHuan(int value) { dressErHuan_ = value; }
    virtual int getDressXiangLian() const { return dressXiangLian_; }
    virtual void setDressXiangLian(int value) { dressXiangLian_ = value; }
    virtual int getDressLianYiQun() const { return dressLianYiQun_; }
    virtual void setDressLianYiQun(int value) { dressLianYiQun_ = value; }
    virtual int getDressXieZi() const { return dressXieZi_; }
    virtual void setDressXieZi(int value) { dressXieZi_ = value; }
    virtual int getDressWaZi() const { return dressWaZi_; }
    virtual void setDressWaZi(int value) { dressWaZi_ = value; }
    virtual int getDressShouChi() const { return dressShouChi_; }
    virtual void setDressShouChi(int value) { dressShouChi_ = value; }
    virtual int getMapID() const { return mapID_; }
    virtual void setMapID(int value) { mapID_ = value; }
    // The captured face picture (a render target). The record holds the one owning reference:
    // setting another face (or null) gives up the previous one's.
    virtual eng::RenderTarget* getSaveFace() const { return saveFace_.get(); }
    // A pointer obtained earlier from getSaveFace may dangle after this call unless its holder
    // keeps a reference of its own.
    virtual void setSaveFace(eng::RenderTarget* value);
    // The three banner flags are independent; setting one does not clear or imply another.
    virtual bool getBannerVisible() const { return bannerVisible_; }
    virtual void setBannerVisible(bool value) { bannerVisible_ = value; }
    virtual bool getBannerSuccess() const { return bannerSuccess_; }
    virtual void setBannerSuccess(bool value) { bannerSuccess_ = value; }
    virtual bool getBannerClose() const { return bannerClose_; }
    virtual void setBannerClose(bool value) { bannerClose_ = value; }
    virtual bool getInterstitialSuccess() const { return interstitialSuccess_; }
    virtual void setInterstitialSuccess(bool value) { interstitialSuccess_ = value; }
    // A copy of the installed-app list, and its replacement.
    virtual std::vector<std::string> getAppList() const { return appList_; }
    // Changing the list that getAppList returned has no effect on the record until it is passed
    // back here.
    virtual void setAppList(const std::vector<std::string>& value) { appList_ = value; }
    virtual bool getIsATInterstitialSuccess() const { return isATInterstitialSuccess_; }
    virtual void setIsATInterstitialSuccess(bool value) { isATInterstitialSuccess_ = value; }

  private:
    // Private, together with the destructor, so that getInstance stays the one place that creates
    // the record and callers cannot delete it.
    LumoData();
    ~LumoData();

    // These defaults apply once per process. Nothing here resets them between screens, so a value
    // lasts until a setter replaces it.
    bool isAppQuest_ = false;
    bool firstHome_ = false;
    int shiTouNum_ = 0;
    int beiZiNum_ = 0;
    int shuiGuoNum_ = 0;
    int yuPaoNum_ = 0;
    int baoYangShuiNum_ = 0;
    // From here the choices start at 1 rather than 0, unlike the numbers above.
    int meiMao_ = 1;
    int yanYing_ = 1;
    int yanXian_ = 1;
    int jieMao_ = 1;
    int saiHong_ = 1;
    int kouHong_ = 1;
    int dressYanJing_ = 1;
    // The dress defaults are mixed: some start at 1, some at 0 and dressLianYiQun_ at 6, so a
    // reset to the starting look cannot use one value for all.
    int dressYanShi_ = 0;
    int dressTouFa_ = 1;
    int dressTouShi_ = 0;
    int dressErHuan_ = 0;
    int dressXiangLian_ = 0;
    int dressLianYiQun_ = 6;
    int dressXieZi_ = 1;
    int dressWaZi_ = 0;
    int dressShouChi_ = 0;
    int mapID_ = 1;
    // Starts null, so getSaveFace returns null until a face has been set.
    eng::RefPtr<eng::RenderTarget> saveFace_;
    bool bannerVisible_ = false;
    bool bannerSuccess_ = false;
    bool bannerClose_ = false;
    bool interstitialSuccess_ = false;
    std::vector<std::string> appList_;
    bool isATInterstitialSuccess_ = false;
};
