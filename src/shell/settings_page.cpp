#include "shell/settings_page.h"

#include "texts/user_texts.h"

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

#include "settings/options_file.h"
#include "shell/desktop.h"
#include "shell/proxy_row.h"
#include "shell/qt_text.h"

namespace quill::shell {
namespace {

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

SettingsPage::SettingsPage(Options& options, Desktop& desktop, std::string iniPath, QWidget* parent)
    : QWidget(parent), options_(options), desktop_(desktop), iniPath_(std::move(iniPath)) {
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
    overrideStock_ = checkBox(QStringLiteral("库存统一为"), QStringLiteral("overrideStock"), frame);
    stockValue_ = lineEdit(QStringLiteral("stockValue"), frame, 60);
    version4_ = new QRadioButton(QStringLiteral("生成淘宝助理4.X数据"), frame);
    version4_->setObjectName(QStringLiteral("version4"));
    version5_ = new QRadioButton(QStringLiteral("生成淘宝助理5.X数据"), frame);
    version5_->setObjectName(QStringLiteral("version5"));
    auto* versions = new QButtonGroup(frame);
    versions->addButton(version4_);
    versions->addButton(version5_);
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
    price->addWidget(new QLabel(QStringLiteral("％ 保留小数位"), frame));
    price->addWidget(priceDecimals_);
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

    grid->setRowStretch(row++, 1);
    // The proxy shares the save button's line: the page keeps its height.
    proxy_ = new ProxyRow(iniPath_, frame);
    auto* last = new QHBoxLayout;
    last->addWidget(proxy_, 1);
    last->addWidget(save_);
    grid->addWidget(new QLabel(QStringLiteral("网络代理："), frame), row, 0);
    grid->addLayout(last, row, 1);
    return frame;
}

void SettingsPage::bind() {
    auto flag = [this](QCheckBox* box, bool OptionsValues::*field) {
        connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
            options_.update([&](OptionsValues& v) { v.*field = on; });
        });
    };
    flag(downloadPictures_, &OptionsValues::downloadDescriptionPictures);
    connect(downloadPictures_, &QCheckBox::toggled, taobaoOnly_, &QCheckBox::setEnabled);
    flag(taobaoOnly_, &OptionsValues::taobaoSpaceOnly);
    flag(adjustPrice_, &OptionsValues::adjustPrice);
    flag(overrideStock_, &OptionsValues::overrideStock);

    auto text = [this](QLineEdit* edit, auto apply) {
        connect(edit, &QLineEdit::textChanged, this, [this, apply](const QString& shown) {
            const std::string value = toGbk(shown);
            options_.update([&](OptionsValues& v) { apply(v, value); });
        });
    };
    text(pricePercent_, [](OptionsValues& v, const std::string& s) { v.pricePercent = s; });
    text(priceDecimals_, [](OptionsValues& v, const std::string& s) { v.priceDecimals = s; });
    text(stockValue_, [](OptionsValues& v, const std::string& s) { v.stockValue = s; });
    for (std::size_t i = 0; i < 3; ++i) {
        text(replaceFrom_[i],
             [i](OptionsValues& v, const std::string& s) { v.replacements[i].from = s; });
        text(replaceTo_[i],
             [i](OptionsValues& v, const std::string& s) { v.replacements[i].to = s; });
    }

    connect(failureMode_, &QComboBox::currentIndexChanged, this, [this](int index) {
        // The combo's items are the modes 1 to 3 in order.
        options_.update([&](OptionsValues& v) {
            v.pendingFailureMode = static_cast<PictureFailureMode>(index + 1);
        });
    });
    connect(version4_, &QRadioButton::toggled, this, [this](bool on) {
        options_.update([&](OptionsValues& v) { v.pendingOutputVersion = on ? 4 : 5; });
    });
    for (std::size_t i = 0; i < referenceStyle_.size(); ++i) {
        connect(referenceStyle_[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) {
                options_.update(
                    [&](OptionsValues& v) { v.referenceStyle = static_cast<ReferenceStyle>(i); });
            }
            referenceFolder_->setEnabled(referenceStyle_[2]->isChecked());
        });
    }
    text(referenceFolder_, [](OptionsValues& v, const std::string& s) { v.referenceFolder = s; });
    connect(save_, &QPushButton::clicked, this, &SettingsPage::saveSettings);
}

void SettingsPage::showOptions() {
    const OptionsValues v = options_.snapshot();
    const QSignalBlocker blocks[] = {
        QSignalBlocker(downloadPictures_),  QSignalBlocker(taobaoOnly_),
        QSignalBlocker(failureMode_),       QSignalBlocker(adjustPrice_),
        QSignalBlocker(pricePercent_),      QSignalBlocker(priceDecimals_),
        QSignalBlocker(overrideStock_),     QSignalBlocker(stockValue_),
        QSignalBlocker(replaceFrom_[0]),    QSignalBlocker(replaceFrom_[1]),
        QSignalBlocker(replaceFrom_[2]),    QSignalBlocker(replaceTo_[0]),
        QSignalBlocker(replaceTo_[1]),      QSignalBlocker(replaceTo_[2]),
        QSignalBlocker(version4_),          QSignalBlocker(version5_),
        QSignalBlocker(referenceStyle_[0]), QSignalBlocker(referenceStyle_[1]),
        QSignalBlocker(referenceStyle_[2]), QSignalBlocker(referenceFolder_)};
    downloadPictures_->setChecked(v.downloadDescriptionPictures);
    taobaoOnly_->setChecked(v.taobaoSpaceOnly);
    taobaoOnly_->setEnabled(v.downloadDescriptionPictures);
    failureMode_->setCurrentIndex(static_cast<int>(v.pendingFailureMode) - 1);
    adjustPrice_->setChecked(v.adjustPrice);
    pricePercent_->setText(fromGbk(v.pricePercent));
    priceDecimals_->setText(fromGbk(v.priceDecimals));
    overrideStock_->setChecked(v.overrideStock);
    stockValue_->setText(fromGbk(v.stockValue));
    for (std::size_t i = 0; i < 3; ++i) {
        replaceFrom_[i]->setText(fromGbk(v.replacements[i].from));
        replaceTo_[i]->setText(fromGbk(v.replacements[i].to));
    }
    version4_->setChecked(v.pendingOutputVersion == 4);
    version5_->setChecked(v.pendingOutputVersion != 4);
    const auto style = static_cast<std::size_t>(v.referenceStyle);
    referenceStyle_[style < referenceStyle_.size() ? style : 0]->setChecked(true);
    referenceFolder_->setText(fromGbk(v.referenceFolder));
    referenceFolder_->setEnabled(v.referenceStyle == ReferenceStyle::WindowsFolder);
}

void SettingsPage::saveSettings() {
    // A proxy address that cannot be used stops the save before anything is written.
    std::optional<Problem> problem = proxy_->problem();
    if (!problem) {
        problem = saveOptions(options_, iniPath_);
    }
    if (!problem) {
        problem = proxy_->save();
    }
    desktop_.message(problem ? userText(*problem) : userText(Notice::OptionsSaved));
}

void SettingsPage::addBelowFrame(QWidget* widget) {
    static_cast<QVBoxLayout*>(layout())->addWidget(widget);
}

}  // namespace quill::shell
