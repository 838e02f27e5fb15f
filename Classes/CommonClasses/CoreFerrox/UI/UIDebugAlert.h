// UIDebugAlert: a small yes/no question laid over a developer screen (the level editor
// asks with it before it throws away a prepared shuffle). It shows one line of text
// above a "YES" and a "NO" button, calls the answer callback once with the choice and
// then takes itself off the screen.
//
// It blocks nothing by itself: the host decides what its other controls do while the
// question is open. Only the first answer counts; the buttons stop listening as soon
// as one is pressed.
// Depends on CCLabelHelper (text and buttons), CCCallLambda (the delayed removal),
// QFunction, InputHelper (the virtual screen) and the engine's Node, Menu and trace.
#pragma once

#include <string>

#include "CommonClasses/Ferrox/QFunction.h"
#include "eng/menu.h"
#include "eng/node.h"

class UIDebugAlert : public eng::Node {
public:
    static constexpr int kYesTag = 1001;
    static constexpr int kNoTag = 1002;
    // Above everything the editor shows, its save/load panel included.
    static constexpr int kZOrder = 100;

    // Shows the question on `host` (at drawing order 100) and returns the alert, which
    // the host keeps as its child until the alert removes itself. Null, with one log
    // line, without a host.
    static UIDebugAlert* ShowAlert(eng::Node* host, const std::string& text, QFunction<void(bool)> answer);

    // The same with a member handler of `target` that takes the answer.
    template <class Target>
    static UIDebugAlert* ShowAlert(eng::Node* host, const std::string& text, Target* target,
                                   void (Target::*handler)(bool)) {
        return ShowAlert(host, text,
                         QFunction<void(bool)>([target, handler](bool yes) { (target->*handler)(yes); }));
    }

    // The handler of both buttons: YES answers true, NO false; 0.01 s later the alert
    // leaves its parent.
    void OnAlertButtonClick(eng::MenuItem* sender);
    // Answers as the button would, for a host that must close the question itself.
    // Only the first answer counts, from a button or from here.
    void Answer(bool yes);

    // What the alert shows, for the host and for tests.
    eng::Menu* GetMenu() const { return menu_; }
    eng::MenuLabel* GetYesItem() const { return yes_; }
    eng::MenuLabel* GetNoItem() const { return no_; }
    eng::TextLabel* GetTextLabel() const { return text_; }
    bool IsAnswered() const { return answered_; }

private:
    UIDebugAlert() = default;
    void Build(const std::string& text);

    QFunction<void(bool)> answerCallback_;
    eng::Menu* menu_ = nullptr;
    eng::MenuLabel* yes_ = nullptr;
    eng::MenuLabel* no_ = nullptr;
    eng::TextLabel* text_ = nullptr;
    bool answered_ = false;
};
