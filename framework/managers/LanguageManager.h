#pragma once

// Interface language numbers; also the contract with the device query, which answers with one
// of them. Any other non-zero number is accepted as it stands.
enum LANGUAGE_TYPE : int {
    LANGUAGE_UNSET = 0,
    LANGUAGE_ZHONGWEN = 1,
    LANGUAGE_YINGYU = 2,
    LANGUAGE_ALABOYU = 3,
    LANGUAGE_PUTAOYAYU = 4,
    LANGUAGE_XIBANYAYU = 5,
    LANGUAGE_YUENANYU = 6,
    LANGUAGE_YINNIYU = 7,
    LANGUAGE_EYU = 8,
    LANGUAGE_FAYU = 9,
    LANGUAGE_HANYU = 10,
    LANGUAGE_RIYU = 11,
    LANGUAGE_TAIYU = 12,
};

// Holds the interface language: taken from the device at the first start, stored, reused after.
class LanguageManager {
  public:
    static LanguageManager* getInstance();

    LANGUAGE_TYPE getCurrentLanguage() const { return current_; }
    // 0 asks the device (which answers through this call with a non-zero number); any other
    // number becomes current and is stored at once.
    void setCurrentLanguage(LANGUAGE_TYPE language);

  private:
    LanguageManager() = default;
    ~LanguageManager() = default;

    LANGUAGE_TYPE current_ = LANGUAGE_ZHONGWEN;
};
