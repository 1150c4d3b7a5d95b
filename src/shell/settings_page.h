#pragma once
// The page "配置" with its frame "宝贝采集设置". Every edit goes into Options at once, so a
// running collection sees it at the next item; "保存配置" writes options.ini through the
// session, which puts the proxy in force.

#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <string_view>

#include "common/problem.h"
#include "settings/options.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quill::shell {

class Desktop;
class ProxyRow;

class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    // save: the session's saveOptions.
    SettingsPage(Options& options, Desktop& desktop, std::function<std::optional<Problem>()> save,
                 QWidget* parent = nullptr);

    // Reads options.ini into Options and shows it on the page.
    // Writes the page to options.ini and tells the user how it went.
    void saveSettings();

    // Shows Options as they are now.
    void showOptions();

    // Room below the settings frame for further controls (the colour sliders).
    void addBelowFrame(QWidget* widget);

  protected:
    // The picture place follows the CSV path until one is chosen: shown as it stands now.
    void showEvent(QShowEvent* event) override;

  private:
    QWidget* buildFrame();
    // Wires and shows every setting of the settings table (settings/options_table.h) by the
    // object names of its controls.
    void bind();
    template <typename Control>
    Control* control(std::string_view name) const;

    Options& options_;
    Desktop& desktop_;
    const std::function<std::optional<Problem>()> saveToFile_;

    QCheckBox* downloadPictures_;
    QCheckBox* taobaoOnly_;
    QComboBox* failureMode_;
    QCheckBox* adjustPrice_;
    QLineEdit* pricePercent_;
    QLineEdit* priceDecimals_;
    QLineEdit* priceAmount_;
    QComboBox* priceTail_;
    QCheckBox* overrideStock_;
    QLineEdit* stockValue_;
    std::array<QLineEdit*, 3> replaceFrom_;
    std::array<QLineEdit*, 3> replaceTo_;
    QRadioButton* version4_;
    QRadioButton* version5_;
    // Where Taobao Assistant will find the description pictures: the three ReferenceStyle
    // choices in order, and the Windows folder of the third.
    std::array<QRadioButton*, 3> referenceStyle_;
    QLineEdit* referenceFolder_;
    QPushButton* save_;
    ProxyRow* proxy_;
};

}  // namespace quill::shell
