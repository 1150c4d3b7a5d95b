/*
 * Builds the settings page and ties its controls to Options through the settings table, whose
 * entries give the object names and the kind of their controls. The frame has to be built first,
 * since showOptions() and bind() look the controls up by name and a missing one ends the program.
 * After that, the handlers made in bind() carry edits into Options, and showOptions() carries
 * Options back to the controls with their signals blocked. Saving passes nothing from the page,
 * because Options already holds the edits.
 */
#include "shell/settings_page.h"

#include "texts/user_texts.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <memory>
#include <vector>

#include "settings/options_table.h"
#include "shell/desktop.h"
#include "shell/proxy_row.h"
#include "shell/qt_text.h"

namespace quill::shell {
namespace {

// The object name is the key by which control() finds the box for a table entry, so a name changed
// here must change in the settings table too. A width of 0 leaves the box to the layout.
QLineEdit* lineEdit(const QString& name, QWidget* parent, int width = 0) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (width > 0) {
        edit->setFixedWidth(width);
    }
    return edit;
}

QCheckBox* checkBox(const QString& text, const QString& name, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    return box;
}

QLabel* note(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QStringLiteral("note"));
    return label;
}

}  // namespace

// Options and the desktop are kept by reference, so both must outlive the page.
SettingsPage::SettingsPage(Options& options, Desktop& desktop,
                           std::function<std::optional<Problem>()> save, QWidget* parent)
    : QWidget(parent), options_(options), desktop_(desktop), saveToFile_(std::move(save)) {
    setObjectName(QStringLiteral("settingsPage"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 5, 7, 4);
    layout->addWidget(buildFrame(), 1);
    showOptions();
    bind();
}

QWidget* SettingsPage::buildFrame() {
    auto* frame = new QGroupBox(QStringLiteral("宝贝采集设置"), this);
    frame->setObjectName(QStringLiteral("settingsFrame"));

    downloadPictures_ =
        checkBox(QStringLiteral("下载描述图片"), QStringLiteral("downloadPictures"), frame);
    taobaoOnly_ =
        checkBox(QStringLiteral("只下载淘宝空间图片"), QStringLiteral("taobaoOnly"), frame);
    failureMode_ = new QComboBox(frame);
    failureMode_->setObjectName(QStringLiteral("failureMode"));
    failureMode_->addItems({QStringLiteral("保持不变"), QStringLiteral("删除图片"),
                            QStringLiteral("重新下载 仍失败删除")});
    failureMode_->setMinimumWidth(170);
    adjustPrice_ = checkBox(QStringLiteral("价格调整"), QStringLiteral("adjustPrice"), frame);
    pricePercent_ = lineEdit(QStringLiteral("pricePercent"), frame, 60);
    priceDecimals_ = lineEdit(QStringLiteral("priceDecimals"), frame, 40);
    priceAmount_ = lineEdit(QStringLiteral("priceAmount"), frame, 60);
    priceTail_ = new QComboBox(frame);
    priceTail_->setObjectName(QStringLiteral("priceTail"));
    // In the order of PriceTail.
    priceTail_->addItems({QStringLiteral("不处理"), QStringLiteral("取整"),
                          QStringLiteral("尾数.9"), QStringLiteral("尾数.99")});
    // As the proxy's box: the skin's border keeps Qt from sizing it to "尾数.99".
    const int widestTail = priceTail_->view()->sizeHintForColumn(0);
    // Measured after the items are added: the hint comes from the list's contents, so an item
    // added later would not be counted.
    priceTail_->view()->setMinimumWidth(widestTail);
    priceTail_->setMinimumWidth(widestTail);
    overrideStock_ = checkBox(QStringLiteral("库存统一为"), QStringLiteral("overrideStock"), frame);
    stockValue_ = lineEdit(QStringLiteral("stockValue"), frame, 60);
    version4_ = new QRadioButton(QStringLiteral("生成淘宝助理4.X数据"), frame);
    version4_->setObjectName(QStringLiteral("version4"));
    version5_ = new QRadioButton(QStringLiteral("生成淘宝助理5.X数据"), frame);
    version5_->setObjectName(QStringLiteral("version5"));
    // Radio buttons with the same parent exclude one another by default. Both formats and all
    // three picture places are children of the frame, so without the two groups choosing a place
    // would clear the format.
    auto* versions = new QButtonGroup(frame);
    versions->addButton(version4_);
    versions->addButton(version5_);
    // The position in this array matters: bind() takes entry 2 as the button that opens the folder
    // box. A style put in before it would enable the box for the wrong choice.
    const std::array<std::pair<QString, QString>, 3> styles{{
        {QStringLiteral("本机路径"), QStringLiteral("referenceThisComputer")},
        {QStringLiteral("Wine"), QStringLiteral("referenceWine")},
        {QStringLiteral("Windows文件夹"), QStringLiteral("referenceWindowsFolder")},
    }};
    auto* referenceStyles = new QButtonGroup(frame);
    for (std::size_t i = 0; i < styles.size(); ++i) {
        referenceStyle_[i] = new QRadioButton(styles[i].first, frame);
        referenceStyle_[i]->setObjectName(styles[i].second);
        referenceStyles->addButton(referenceStyle_[i]);
    }
    referenceFolder_ = lineEdit(QStringLiteral("referenceFolder"), frame, 180);
    referenceFolder_->setPlaceholderText(QStringLiteral("D:\\淘宝\\"));
    save_ = new QPushButton(QStringLiteral("保存配置"), frame);
    save_->setObjectName(QStringLiteral("saveSettingsButton"));
    save_->setFixedSize(96, 30);

    auto* grid = new QGridLayout(frame);
    grid->setContentsMargins(16, 18, 16, 12);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(9);
    grid->setColumnStretch(1, 1);
    // Captions go in column 0 and controls in column 1. Only the call that fills column 1 moves
    // row on, so both land on the same line: the pictures are row 0, the three replacement pairs
    // rows 4 to 6, and the proxy ends up in row 12.
    int row = 0;

    auto* pictures = new QHBoxLayout;
    pictures->addWidget(downloadPictures_);
    pictures->addSpacing(24);
    pictures->addWidget(taobaoOnly_);
    pictures->addWidget(note(QStringLiteral("（只有“下载描述图片”选择时才有效）"), frame));
    pictures->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("描述图片："), frame), row, 0);
    grid->addLayout(pictures, row++, 1);

    // Its caption in the captions' column like every other row's, the combo in line with
    // the controls above and below it.
    auto* failure = new QHBoxLayout;
    failure->addWidget(failureMode_);
    failure->addWidget(note(QStringLiteral("（建议选择带删除的选项）"), frame));
    failure->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("描述图片下载失败处理方式："), frame), row, 0);
    grid->addLayout(failure, row++, 1);

    auto* price = new QHBoxLayout;
    price->addWidget(adjustPrice_);
    price->addWidget(pricePercent_);
    price->addWidget(new QLabel(QStringLiteral("％ 加"), frame));
    price->addWidget(priceAmount_);
    price->addWidget(new QLabel(QStringLiteral("元  保留小数位"), frame));
    price->addWidget(priceDecimals_);
    price->addSpacing(8);
    price->addWidget(new QLabel(QStringLiteral("尾数"), frame));
    price->addWidget(priceTail_);
    price->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("宝贝价格："), frame), row, 0);
    grid->addLayout(price, row++, 1);

    auto* stock = new QHBoxLayout;
    stock->addWidget(overrideStock_);
    stock->addWidget(stockValue_);
    stock->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("宝贝库存："), frame), row, 0);
    grid->addLayout(stock, row++, 1);

    const std::array<QString, 3> pairNames{QStringLiteral("替换一："), QStringLiteral("替换二："),
                                           QStringLiteral("替换三：")};
    for (std::size_t i = 0; i < 3; ++i) {
        // The names count from 1 while the arrays count from 0: replaceFrom_[0] is "replaceFrom1"
        // and replaceTo_[2] is "replaceTo3".
        const QString number = QString::number(i + 1);
        replaceFrom_[i] = lineEdit(QStringLiteral("replaceFrom") + number, frame, 180);
        replaceTo_[i] = lineEdit(QStringLiteral("replaceTo") + number, frame, 180);
        auto* pair = new QHBoxLayout;
        pair->addWidget(replaceFrom_[i]);
        pair->addWidget(new QLabel(QStringLiteral("-->"), frame));
        pair->addWidget(replaceTo_[i]);
        pair->addStretch(1);
        grid->addWidget(new QLabel(pairNames[i], frame), row, 0);
        grid->addLayout(pair, row++, 1);
    }
    grid->addWidget(note(QStringLiteral("说明： 替换只是简单的替换，比如QQ、手机号等\n"
                                        "       替换的对象是 宝贝标题跟宝贝描述信息里面的内容"),
                         frame),
                    row++, 1);

    auto* version = new QHBoxLayout;
    version->addWidget(version4_);
    version->addSpacing(24);
    version->addWidget(version5_);
    version->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("数据格式："), frame), row, 0);
    grid->addLayout(version, row++, 1);

    auto* references = new QHBoxLayout;
    for (QRadioButton* style : referenceStyle_) {
        references->addWidget(style);
    }
    references->addWidget(referenceFolder_);
    references->addStretch(1);
    grid->addWidget(new QLabel(QStringLiteral("图片位置："), frame), row, 0);
    grid->addLayout(references, row++, 1);
    grid->addWidget(note(QStringLiteral("（导入淘宝助理的电脑上描述图片的位置；Windows文件夹是"
                                        "CSV文件在那台电脑上所在的文件夹。下次开始采集时生效）"),
                         frame),
                    row++, 1);

    // An empty row that takes the spare height, which keeps the settings together at the top and
    // the proxy line at the bottom.
    grid->setRowStretch(row++, 1);
    // The proxy shares the save button's line: the page keeps its height.
    proxy_ = new ProxyRow(frame);
    auto* last = new QHBoxLayout;
    last->addWidget(proxy_, 1);
    last->addWidget(save_);
    grid->addWidget(new QLabel(QStringLiteral("网络代理："), frame), row, 0);
    grid->addLayout(last, row, 1);
    return frame;
}

// Searches all descendants, so it also reaches the boxes inside ProxyRow. Both the name and the
// type must match: a table entry with the wrong kind of control stops the program here, as a
// misspelt name does, when the page is built. The length goes to qFatal because a string_view need
// not end in a null character.
template <typename Control>
Control* SettingsPage::control(std::string_view name) const {
    auto* found = findChild<Control*>(QString::fromLatin1(name.data(), qsizetype(name.size())));
    if (!found) {
        qFatal("the settings page has no control %.*s", int(name.size()), name.data());
    }
    return found;
}

void SettingsPage::bind() {
    // Every setting of the table by its kind of control: a change goes into Options at once.
    for (const OptionSetting& setting : optionsTable()) {
        // The handlers keep this pointer for as long as the page lives, so the table's entries
        // must stay where they are.
        const OptionSetting* row = &setting;
        // The one way from a control into Options: each kind of control below turns its state into
        // text, and the entry's own edit function puts that text into the right field.
        auto edited = [this, row](const std::string& value) {
            options_.update([&](OptionsValues& v) { row->edit(v, value); });
        };
        switch (setting.control) {
            case OptionControl::CheckBox:
                // A tick is stored as "1" and no tick as empty text. showOptions() tests only for
                // emptiness, so even "0" would show as ticked.
                connect(control<QCheckBox>(setting.controls[0]), &QCheckBox::toggled, this,
                        [edited](bool on) { edited(on ? "1" : ""); });
                break;
            case OptionControl::LineEdit:
                connect(control<QLineEdit>(setting.controls[0]), &QLineEdit::textChanged, this,
                        [edited](const QString& shown) { edited(toGbk(shown)); });
                break;
            case OptionControl::ComboBox:
                // The index is the stored value, so reordering a combo box's items changes what
                // existing settings mean. No selection, index -1, is stored as empty text, and
                // showOptions() turns that back into -1.
                connect(control<QComboBox>(setting.controls[0]), &QComboBox::currentIndexChanged,
                        this, [edited](int index) {
                            edited(index < 0 ? std::string() : std::to_string(index));
                        });
                break;
            case OptionControl::RadioButtons:
                // The list of names ends at its first empty one or at the array's end, whichever
                // comes first.
                for (std::size_t i = 0; i < setting.controls.size() && !setting.controls[i].empty();
                     ++i) {
                    connect(control<QRadioButton>(setting.controls[i]), &QRadioButton::toggled,
                            this, [edited, i](bool on) {
                                // A change of choice toggles two buttons, one off and one on. Only
                                // the one going on writes, so moving from the first button to the
                                // second stores "1" once.
                                if (on) {
                                    edited(std::to_string(i));
                                }
                            });
                }
                break;
        }
    }
    // These two follow the user's clicks only. showOptions() blocks the signals they hang on and
    // therefore sets the same enabled states itself.
    connect(downloadPictures_, &QCheckBox::toggled, taobaoOnly_, &QCheckBox::setEnabled);
    connect(referenceStyle_[2], &QRadioButton::toggled, referenceFolder_, &QLineEdit::setEnabled);
    connect(save_, &QPushButton::clicked, this, &SettingsPage::saveSettings);
}

void SettingsPage::showOptions() {
    // One snapshot feeds all the controls, so the page cannot mix values from before and after an
    // update.
    const OptionsValues v = options_.snapshot();
    // The blockers live until the function returns. Without them, filling a box would fire its
    // handler and write the shown value back into Options as if the user had typed it.
    std::vector<std::unique_ptr<QSignalBlocker>> blocks;
    for (const OptionSetting& setting : optionsTable()) {
        const std::string value = setting.pageValue(v);
        for (std::size_t i = 0; i < setting.controls.size() && !setting.controls[i].empty(); ++i) {
            blocks.push_back(
                std::make_unique<QSignalBlocker>(control<QWidget>(setting.controls[i])));
        }
        switch (setting.control) {
            case OptionControl::CheckBox:
                control<QCheckBox>(setting.controls[0])->setChecked(!value.empty());
                break;
            case OptionControl::LineEdit:
                control<QLineEdit>(setting.controls[0])->setText(fromGbk(value));
                break;
            case OptionControl::ComboBox:
                // Text that is not empty has to be a decimal index, since std::stoi throws on
                // anything else.
                control<QComboBox>(setting.controls[0])
                    ->setCurrentIndex(value.empty() ? -1 : std::stoi(value));
                break;
            case OptionControl::RadioButtons: {
                // A value without its button shows the first: one button is always checked.
                const std::size_t chosen = value.empty() ? 0 : std::stoul(value);
                // With two buttons, a value of "2" has no button and the first is checked instead.
                // As signals are blocked, Options keeps its "2" until the user picks a button.
                const bool known =
                    chosen < setting.controls.size() && !setting.controls[chosen].empty();
                control<QRadioButton>(setting.controls[known ? chosen : 0])->setChecked(true);
                break;
            }
        }
    }
    // The mode box was filled with its signals blocked, so ProxyRow has not heard of the change
    // and must be told to grey or open its boxes.
    proxy_->enableBoxes();
    // Only a load or a show sets it; ticking "下载描述图片" later changes it too (bind).
    taobaoOnly_->setEnabled(v.downloadDescriptionPictures);
    referenceFolder_->setEnabled(v.referenceStyle == ReferenceStyle::WindowsFolder);
}

// Refilling on each show loses no typing, because edits of the table's settings are in Options
// already, saved to the file or not.
void SettingsPage::showEvent(QShowEvent* event) {
    showOptions();
    QWidget::showEvent(event);
}

// An empty result means success; a problem is told in its own words. After a failed save the edits
// stay in Options and on the page, so the user can correct them and try again.
void SettingsPage::saveSettings() {
    // A proxy address that cannot be used stops the save before anything is written.
    const std::optional<Problem> problem = saveToFile_();
    desktop_.message(problem ? userText(*problem) : userText(Notice::OptionsSaved));
}

// The cast relies on the constructor having given the page a QVBoxLayout. The widget is added
// without stretch, so the frame, which has stretch 1, keeps the spare height. The layout makes the
// page the widget's parent.
void SettingsPage::addBelowFrame(QWidget* widget) {
    static_cast<QVBoxLayout*>(layout())->addWidget(widget);
}

}  // namespace quill::shell
