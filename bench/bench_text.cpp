// Times one paint of an A4 page holding 500 text objects (ten columns of
// fifty small boxes, mixed horizontal and vertical Japanese with Latin and
// digits) into a screen image at zoom 100: once with the drawing model's
// stand-in placeholders, once with the company information and a link file
// of 200 keys, where every fifth text is a link token and every seventh a
// company token.

#include "BenchSupport.h"

#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "drawing/model/kvoViewport.h"
#include "platform/gdi/CDC.h"
#include "platform/text/CString.h"
#include "platform/textdraw/TextDrawParams.h"
#include "propertydata/CLinkFileData.h"
#include "propertydata/CUserInfo.h"
#include "propertydata/PropertyDataServices.h"

#include <QFile>
#include <QTemporaryDir>

#include <QGuiApplication>

#include <cstdlib>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv)
{
    // Measured off screen unless a display is asked for.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    constexpr int kPageCx = 2100, kPageCy = 2970, kRounds = 10;
    constexpr int kColumns = 10, kRows = 50;

    kvoViewport vp;
    FitPageAtZoom100(vp, kPageCx, kPageCy);

    const CString face = "ＭＳ ゴシック"_sj;
    const CString texts[] = {"駅から徒歩5分、2LDK"_sj, "価格 2,480万円（税込）"_sj, "南向き・陽当たり良好"_sj,
                             "Tel 03-1234-5678"_sj, "「新築」一戸建て"_sj};
    std::vector<std::unique_ptr<kvoText>> page;
    const int cellCx = kPageCx / kColumns, cellCy = kPageCy / kRows;
    for (int i = 0; i < kColumns * kRows; ++i) {
        const int col = i % kColumns, row = i / kColumns;
        TextDrawParams p;
        p.face = face;
        p.charWidth = p.charHeight = 18;
        p.direction = (i % 7 == 0) ? textdraw::kDirectionVertical : textdraw::kDirectionHorizontal;
        p.lineBreak = 1;
        p.text = texts[i % 5];
        const RECT frame{col * cellCx + 5, row * cellCy + 5, (col + 1) * cellCx - 5, (row + 1) * cellCy - 5};
        page.push_back(std::make_unique<kvoText>(&frame, &vp, &p, 0x311));
    }

    QImage image(vp.m_clientCx, vp.m_clientCy, QImage::Format_RGB32);
    std::printf("page %d x %d pixels, %zu text objects, %d paints\n", image.width(), image.height(), page.size(),
                kRounds);
    const auto paint = [&](const char* what) {
        double total = 0, best = 1e30;
        for (int r = 0; r < kRounds; ++r) {
            image.fill(Qt::white);
            CDC dc;
            dc.CreateForImage(&image);
            vp.PrepareDC(&dc);
            const auto t0 = std::chrono::steady_clock::now();
            for (auto& t : page)
                t->OnDraw(&dc);
            dc.Flush();
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
            total += ms;
            best = std::min(best, ms);
        }
        std::printf("%-34s %8.2f ms per paint (best %.2f ms)\n", what, total / kRounds, best);
    };
    paint("text page, stand-in placeholders:");

    // The real resolvers: a company record and a link file of 200 keys.
    QTemporaryDir dir;
    CString lines;
    for (int k = 0; k < 200; ++k)
        lines.AppendFormat("%%%%KEY%03d%%%%,%s%d\r\n", k, "価格"_sj.GetString(), k * 10);
    {
        QFile f(dir.filePath("link.txt"));
        if (!f.open(QIODevice::WriteOnly) || f.write(lines.GetString(), lines.GetLength()) != lines.GetLength())
            return 1;
    }
    CLinkFileData link;
    link.Load(FromQString(dir.filePath("link.txt")));
    CUserInfo info;
    info.station = "表参道"_sj;
    info.Company = "ブリンケルト不動産"_sj;
    CPropertyDataServices services(&info, &link);
    SetPropertyDataServices(&services);
    for (size_t i = 0; i < page.size(); ++i) {
        if (i % 5 == 0) {
            CString token;
            token.Format("%%%%KEY%03d[0]%%%%", int(i % 200));
            page[i]->SetText(token);
        } else if (i % 7 == 0) {
            page[i]->SetText(i % 2 ? "%%最寄駅%%"_sj : "%%会社名%%"_sj);
        }
    }
    paint("text page, company and 200 links:");
    SetPropertyDataServices(nullptr);
    return 0;
}
