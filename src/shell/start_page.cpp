/*
 * Builds the page from a read-only introduction, a news browser and a button in nested layouts. It
 * neither loads news nor follows links: newsView() hands out the browser for that, and a click on
 * the button is passed on as instructionsRequested.
 */
#include "shell/start_page.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include "shell/rule_line.h"

namespace quill::shell {

StartPage::StartPage(QWidget* parent)
    : QWidget(parent),
      introduction_(new QPlainTextEdit(this)),
      news_(new QTextBrowser(this)),
      instructions_(new QPushButton(QStringLiteral("使用说明"), this)) {
    setObjectName(QStringLiteral("startPage"));
    introduction_->setObjectName(QStringLiteral("introductionBox"));
    introduction_->setReadOnly(true);
    introduction_->setPlainText(QStringLiteral(
        "1、Quillmor能批量复制淘宝上任何宝贝，让广大店主快速开店，每秒钟复制1-5个宝贝，快速稳定，"
        "让您把更多的时间放在如何发展店铺上。\n\n"
        "2、淘宝宝贝复制，完全傻瓜操作，使用极其简便：地址栏中输入被下载宝贝或店铺或分类的地址，"
        "点击“添加到列表”便可以看到效果，点击“开始采集”便可下载完整宝贝信息。\n\n"
        "3、可以复制任意淘宝店铺宝贝，数据准确。支持多种复制方式 1：单个采集 2：按列表采集 "
        "3：按店铺采集。"));
    introduction_->setFixedSize(288, 240);
    news_->setObjectName(QStringLiteral("newsView"));
    // A clicked link only emits anchorClicked; the browser does not leave its page.
    news_->setOpenLinks(false);
    // With the introduction, the gap and the side margins the page needs at least 18 + 288 + 6 +
    // 384 + 12 = 708 pixels of width.
    news_->setMinimumSize(384, 240);
    instructions_->setObjectName(QStringLiteral("instructionsButton"));
    instructions_->setFixedSize(96, 32);
    connect(instructions_, &QPushButton::clicked, this, &StartPage::instructionsRequested);

    // Made without a parent; addLayout below hands it to the page's layout.
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addWidget(introduction_);
    top->addWidget(news_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(instructions_);
    buttons->addSpacing(70);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 18, 12, 12);
    layout->addLayout(top);
    layout->addSpacing(60);
    layout->addLayout(buttons);
    layout->addSpacing(10);
    layout->addWidget(ruleLine(this));
    // Takes the spare height, so the rows stay at the top.
    layout->addStretch(1);
}

}  // namespace quill::shell
