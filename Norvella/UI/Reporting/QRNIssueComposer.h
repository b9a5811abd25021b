#pragma once
// The issue composers of the report screens. Their screenshot files and the issues they make
// come with the report screens' work; the wiring scopes them per injector and, when feedback is
// switched off, answers one disabled composer for the feedback composer's class.

#include "Platform/Foundation/Object.h"

namespace qrn {

class QRNIssueComposer : public base::Object {
public:
    virtual bool isEnabled() const { return true; }
};

class QRNBugIssueComposer : public QRNIssueComposer {};
class QRNFeedbackIssueComposer : public QRNIssueComposer {};

// Answered in place of a composer whose report kind is off, so the report window skips it. A
// feedback composer by class, so that it can stand for one.
class QRNDisabledIssueComposer : public QRNFeedbackIssueComposer {
public:
    bool isEnabled() const override { return false; }
};

}  // namespace qrn
