#pragma once

#include <string>
#include <vector>

namespace eng {
class RenderTarget;
}

// The in-memory record that several screens share; nothing here is stored, every run starts from
// the defaults. Only the engine's thread touches it.
class LumoData {
  public:
    static LumoData* getInstance();

    // Pieces of `text` between occurrences of `separator` (matched whole), empty pieces dropped.
    static std::vector<std::string> getStringVector(std::string text, std::string separator);

    virtual bool getISAPPQUEST() const { return mISAPPQUEST; }
    virtual void setISAPPQUEST(bool value) { mISAPPQUEST = value; }
    virtual bool getFirstHome() const { return mFirstHome; }
    virtual void setFirstHome(bool value) { mFirstHome = value; }
    virtual int getShiTouNum() const { return mShiTouNum; }
    virtual void setShiTouNum(int value) { mShiTouNum = value; }
    virtual int getBeiZiNum() const { return mBeiZiNum; }
    virtual void setBeiZiNum(int value) { mBeiZiNum = value; }
    virtual int getShuiGuoNum() const { return mShuiGuoNum; }
    virtual void setShuiGuoNum(int value) { mShuiGuoNum = value; }
    virtual int getYuPaoNum() const { return mYuPaoNum; }
    virtual void setYuPaoNum(int value) { mYuPaoNum = value; }
    virtual int getBaoYangShuiNum() const { return mBaoYangShuiNum; }
    virtual void setBaoYangShuiNum(int value) { mBaoYangShuiNum = value; }
    virtual int getMeiMao() const { return mMeiMao; }
    virtual void setMeiMao(int value) { mMeiMao = value; }
    virtual int getYanYing() const { return mYanYing; }
    virtual void setYanYing(int value) { mYanYing = value; }
    virtual int getYanXian() const { return mYanXian; }
    virtual void setYanXian(int value) { mYanXian = value; }
    virtual int getJieMao() const { return mJieMao; }
    virtual void setJieMao(int value) { mJieMao = value; }
    virtual int getSaiHong() const { return mSaiHong; }
    virtual void setSaiHong(int value) { mSaiHong = value; }
    virtual int getKouHong() const { return mKouHong; }
    virtual void setKouHong(int value) { mKouHong = value; }
    virtual int getDressYanJing() const { return mDressYanJing; }
    virtual void setDressYanJing(int value) { mDressYanJing = value; }
    virtual int getDressYanShi() const { return mDressYanShi; }
    virtual void setDressYanShi(int value) { mDressYanShi = value; }
    virtual int getDressTouFa() const { return mDressTouFa; }
    virtual void setDressTouFa(int value) { mDressTouFa = value; }
    virtual int getDressTouShi() const { return mDressTouShi; }
    virtual void setDressTouShi(int value) { mDressTouShi = value; }
    virtual int getDressErHuan() const { return mDressErHuan; }
    virtual void setDressErHuan(int value) { mDressErHuan = value; }
    virtual int getDressXiangLian() const { return mDressXiangLian; }
    virtual void setDressXiangLian(int value) { mDressXiangLian = value; }
    virtual int getDressLianYiQun() const { return mDressLianYiQun; }
    virtual void setDressLianYiQun(int value) { mDressLianYiQun = value; }
    virtual int getDressXieZi() const { return mDressXieZi; }
    virtual void setDressXieZi(int value) { mDressXieZi = value; }
    virtual int getDressWaZi() const { return mDressWaZi; }
    virtual void setDressWaZi(int value) { mDressWaZi = value; }
    virtual int getDressShouChi() const { return mDressShouChi; }
    virtual void setDressShouChi(int value) { mDressShouChi = value; }
    virtual int getMapID() const { return mMapID; }
    virtual void setMapID(int value) { mMapID = value; }
    // The captured face picture (a render target). Only the pointer is held: the face
    // capture keeps the one reference while it is not null.
    virtual eng::RenderTarget* getSaveFace() const { return mSaveFace; }
    virtual void setSaveFace(eng::RenderTarget* value) { mSaveFace = value; }
    virtual bool getBannerVisible() const { return mBannerVisible; }
    virtual void setBannerVisible(bool value) { mBannerVisible = value; }
    virtual bool getBannerSuccess() const { return mBannerSuccess; }
    virtual void setBannerSuccess(bool value) { mBannerSuccess = value; }
    virtual bool getBannerClose() const { return mBannerClose; }
    virtual void setBannerClose(bool value) { mBannerClose = value; }
    virtual bool getInterstitialSuccess() const { return mInterstitialSuccess; }
    virtual void setInterstitialSuccess(bool value) { mInterstitialSuccess = value; }
    // A copy of the installed-app list, and its replacement.
    virtual std::vector<std::string> getAppList() const { return mAppList; }
    virtual void setAppList(const std::vector<std::string>& value) { mAppList = value; }
    virtual bool getIsATInterstitialSuccess() const { return mIsATInterstitialSuccess; }
    virtual void setIsATInterstitialSuccess(bool value) { mIsATInterstitialSuccess = value; }

  private:
    LumoData() = default;
    ~LumoData() = default;

    bool mISAPPQUEST = false;
    bool mFirstHome = false;
    int mShiTouNum = 0;
    int mBeiZiNum = 0;
    int mShuiGuoNum = 0;
    int mYuPaoNum = 0;
    int mBaoYangShuiNum = 0;
    int mMeiMao = 1;
    int mYanYing = 1;
    int mYanXian = 1;
    int mJieMao = 1;
    int mSaiHong = 1;
    int mKouHong = 1;
    int mDressYanJing = 1;
    int mDressYanShi = 0;
    int mDressTouFa = 1;
    int mDressTouShi = 0;
    int mDressErHuan = 0;
    int mDressXiangLian = 0;
    int mDressLianYiQun = 6;
    int mDressXieZi = 1;
    int mDressWaZi = 0;
    int mDressShouChi = 0;
    int mMapID = 1;
    eng::RenderTarget* mSaveFace = nullptr;
    bool mBannerVisible = false;
    bool mBannerSuccess = false;
    bool mBannerClose = false;
    bool mInterstitialSuccess = false;
    std::vector<std::string> mAppList;
    bool mIsATInterstitialSuccess = false;
};
