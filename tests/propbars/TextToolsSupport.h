/*
 * Runs the text tools without a real dialog. A test fills the script, the scripted services answer
 * each dialog from it and note what they were shown, and the fixture installs them around the bar
 * owner. The services keep a reference to the one script, so a test may change it between two
 * dialogs. Set-up also copies the text, banner and leader prototypes' styles, and tear-down puts
 * them back before the base fixture goes. The services stay registered until after that.
 */
#pragma once

// The text tools on a page view with the bar owner and the view's in-place
// editor beside it, as the program holds them. The dialogs the tools open
// are answered from the script below, and company placeholders resolve from
// a small table.

#include "PropBarsTestSupport.h"
#include "drawing/model/kvo2DBannerDraw.h"
#include "drawing/model/kvoLineText.h"
#include "drawing/model/kvoOutputServices.h"
#include "drawing/model/kvoPropertyDataServices.h"
#include "drawing/model/kvoShellServices.h"
#include "drawing/model/kvoText.h"
#include "drawing/model/kvoTextDraw.h"
#include "platform/textdraw/BannerParam.h"
#include "platform/ui/MessageBox.h"
#include "platform/text/Cp932.h"
#include "propbars/qelTextInputCtrl.h"

#include <functional>
#include <map>
#include <string>

// What the user does in each dialog.
struct DialogScript {
    // The defaults confirm every dialog: the edit dialog returns an empty text, the other two
    // leave the style as it is.
    int editAnswer = IDOK;
    std::string editText; // UTF-8
    // Counts cancelled runs too, so a test can check that the dialog did or did not open.
    int editRuns = 0;
    int bannerAnswer = IDOK;
    BOOL bannerLock = FALSE;
    std::function<void(kvoBannerParam*)> bannerChange;
    // Stays -1 until the banner dialog has run, which sets it apart from both a horizontal and a
    // vertical style.
    int bannerSeenHorizontal = -1;
    int textAnswer = IDOK;
    std::function<void(TextDrawParams*)> textChange;
    // The colour the user picks in the text dialog; none: left alone.
    COLORREF textColour = 0xFFFFFFFF;
    BOOL textSeenBalloon = FALSE;
};

// Answers the text dialog only; showing bars and attaching texts do nothing. It is the registered
// service just until BarSession's set-up registers the owner, after which the runner set in
// TextToolSession still brings the text dialog here.
class ScriptedBars : public kvoPropertyBarServices {
public:
    explicit ScriptedBars(DialogScript& s) : m_s(s) {}
    void ShowBar(qelDialogBar*, BOOL) override {}
    qelDialogBar* GetCurrentBar() override { return nullptr; }
    int RunTextDialog(CWnd*, TextDrawParams* params, COLORREF* colour, BOOL balloon) override
    {
        // Noted before the answer is looked at, so a cancelled dialog records it as well.
        m_s.textSeenBalloon = balloon;
        if (m_s.textAnswer == IDOK && m_s.textChange)
            m_s.textChange(params);
        // The caller may pass no colour. 0xFFFFFFFF can stand for "none" because a colour made by
        // RGB() leaves the top byte zero.
        if (m_s.textAnswer == IDOK && colour && m_s.textColour != 0xFFFFFFFF)
            *colour = m_s.textColour;
        return m_s.textAnswer;
    }
    void AttachText(kvoText*, int, int, int) override {}

private:
    DialogScript& m_s;
};

class ScriptedOutput : public kvoOutputServices {
public:
    explicit ScriptedOutput(DialogScript& s) : m_s(s) {}
    BOOL RunItemLockedMessage() override { return FALSE; }
    int RunPrintAddBlankDialog(BOOL, DWORD, CWnd*, kvoPrintAddBlankValues*) override { return IDCANCEL; }
    int RunEditTextDialog(CWnd*, CString* text) override
    {
        ++m_s.editRuns;
        // On cancel the caller's text stays untouched, as only the return value tells it what
        // happened.
        if (m_s.editAnswer == IDOK)
            *text = CStringFromUtf8(m_s.editText);
        return m_s.editAnswer;
    }
    void AddToolTipForRect(CWnd*, CWnd*, const char*, const RECT*, UINT) override {}

private:
    DialogScript& m_s;
};

class ScriptedShell : public kvoForwardingShellServices {
public:
    explicit ScriptedShell(DialogScript& s) : m_s(s) {}
    int RunBannerDialog(CWnd*, kvoBannerParam* style, BOOL* lock) override
    {
        // Taken before bannerChange runs, so it is the style the caller passed in.
        m_s.bannerSeenHorizontal = style->horizontal;
        if (m_s.bannerAnswer == IDOK) {
            if (m_s.bannerChange)
                m_s.bannerChange(style);
            if (lock)
                *lock = m_s.bannerLock;
        }
        return m_s.bannerAnswer;
    }
    kvoText* GetLastCreatedText() override { return m_last; }
    void SetLastCreatedText(kvoText* text) override { m_last = text; }

private:
    DialogScript& m_s;
    kvoText* m_last = nullptr;
};

// "%%name%%" becomes the table's value; names not in the table stay.
class CompanyTable : public kvoPropertyDataServices {
public:
    CString ResolveUserInfoPlaceholder(const CString& text) override
    {
        // The table is in UTF-8 and the program's strings are in CP932, so the text is converted
        // for the search and back at the end.
        std::string s = Cp932ToUtf8(text.GetString());
        for (const auto& [name, value] : values) {
            const std::string token = "%%" + name + "%%";
            // The search goes on behind the inserted value, so a value holding its own token
            // cannot loop forever. A token put in at 5 with a value of 3 bytes is followed by a
            // search from 8. A value holding the token of a name later in the map's order is still
            // resolved, in that name's pass.
            for (size_t at = s.find(token); at != std::string::npos; at = s.find(token, at + value.size()))
                s.replace(at, token.size(), value);
        }
        return CStringFromUtf8(s);
    }
    CString ResolveLinkPlaceholder(const CString& text, BOOL) override { return text; }
    kvoTextHolder* NewTextHolder(const char* text) override { return m_inner->NewTextHolder(text); }

    std::map<std::string, std::string> values; // UTF-8
    // Read when the fixture is constructed, before SetUp registers this table. Read later, it
    // would be the table itself, and NewTextHolder would call itself without end.
    kvoPropertyDataServices* m_inner = GetPropertyDataServices();
};

class TextToolSession : public BarSession {
protected:
    void SetUp() override
    {
        // Installed first: the bar owner hands the in-place input on to them
        // when a view has none; the text dialog goes to them by the runner.
        SetPropertyBarServices(&bars);
        SetOutputServices(&output);
        SetShellServices(&shell);
        SetPropertyDataServices(&company);
        BarSession::SetUp();
        // The owner exists only after BarSession's set-up, so its runner cannot be set any
        // earlier.
        owner->SetTextDialogRunner([this](CWnd* parent, TextDrawParams* params, COLORREF* colour, BOOL balloon) {
            return bars.RunTextDialog(parent, params, colour, balloon);
        });
        input = new qelTextInputCtrl(view.get());
        // The tools hand styles on through the prototypes: each test starts
        // from the same ones. Styles are kept, not clones, whose handles may
        // hold a viewport gone with an earlier view.
        kvoTextDraw* painter = TextPrototype()->GetTextDraw();
        // This copy holds the face and text as pointers. The CStrings below keep the characters,
        // and tear-down points the copy at them again before use.
        savedText = *painter->GetParams();
        savedFace = painter->GetFaceName();
        savedString = painter->GetText();
        savedColor = painter->GetColor();
        savedBanner = *BannerStyle();
        savedLeaderHeight = LeaderPrototype()->GetText()->GetTextDraw()->GetParams()->charHeight;
    }
    void TearDown() override
    {
        kvoText* proto = TextPrototype();
        // Cloned before the params are written and set again after, so the prototype ends with the
        // fill it had at this point whatever SetTextParams does to it.
        kvoFillDraw* fill = proto->GetFillDraw() ? proto->GetFillDraw()->Clone() : nullptr;
        savedText.face = savedFace.GetString();
        savedText.text = savedString.GetString();
        proto->SetTextParams(&savedText);
        proto->SetFillDraw(fill);
        proto->SetText(savedString);
        proto->GetTextDraw()->SetColor(savedColor);
        *BannerStyle() = savedBanner;
        LeaderPrototype()->GetText()->GetTextDraw()->GetParams()->charHeight = savedLeaderHeight;
        // The prototypes are put back by now, and the scripted services are unregistered only
        // afterwards, so they can still answer while the base fixture takes the bars down. It
        // clears the bar service itself.
        BarSession::TearDown();
        SetOutputServices(nullptr);
        SetShellServices(nullptr);
        SetPropertyDataServices(nullptr);
    }

    template <typename Tool, typename... Args>
    void Use(Args... args)
    {
        // The old tool is let go before the new one is constructed, so the two never overlap on
        // the view. Use<kvoBalloonTool>(3), say, builds the tool from the view and 3.
        view->SetCurrentTool(nullptr);
        view->SetCurrentTool(new Tool(view.get(), args...));
    }
    static std::string Utf8(const CString& s) { return Cp932ToUtf8(s.GetString()); }
    static kvoText* TextPrototype()
    {
        return static_cast<kvoText*>(kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_TEXT));
    }
    static kvoLineText* LeaderPrototype()
    {
        return static_cast<kvoLineText*>(kvoObjectFactory::GetInstance()->FindPrototype(kvoLineText::KIND));
    }
    static kvoBannerParam* BannerStyle()
    {
        kvoGraphicObject* p = kvoObjectFactory::GetInstance()->FindPrototype(KVO_KIND_BANNER);
        // Returns the prototype's live style and no copy, so writing through it changes the next
        // banner. The prototype must have a banner fill, since the cast is unchecked.
        return static_cast<kvo2DBannerDraw*>(p->GetFillDraw())->GetStyle();
    }
    static bool Holds(const std::string& bytes, const std::string& utf8)
    {
        // Text is held in CP932 in the bytes, so the UTF-8 needle has to be converted before the
        // search.
        return bytes.find(Utf8ToCp932(utf8)) != std::string::npos;
    }

    // Declared before the services, which are constructed with a reference to it and so must also
    // be destroyed first.
    DialogScript script;
    ScriptedBars bars{script};
    ScriptedOutput output{script};
    ScriptedShell shell{script};
    CompanyTable company;
    qelTextInputCtrl* input = nullptr;
    TextDrawParams savedText;
    CString savedFace, savedString;
    COLORREF savedColor = 0;
    kvoBannerParam savedBanner;
    int savedLeaderHeight = 0;
};
