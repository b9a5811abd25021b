/*
 * Turns the class name a theme supplies into a finished login view. The name is looked up in a
 * fixed table of makers, and the maker found there receives the theme's layout object, so view and
 * layout come from the same theme. A null theme yields a null view, while an unlisted name is
 * logged and raised as an exception, with no view made.
 */
#include "Norvella/UI/Presentation/CredentialsLogin/QRNCredentialsLoginViewFactory.h"

#include "Norvella/UI/Presentation/PasscodeLogin/QRNPasscodeLoginView.h"
#include "Platform/Foundation/Exception.h"
#include "Platform/Foundation/Format.h"
#include "Platform/Foundation/ThreadChecks.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>

namespace qrn {

namespace {

using LoginViewMaker = std::function<std::shared_ptr<QRNBaseCredentialsView>(std::shared_ptr<QRNViewLayout>)>;

// The login views a theme may name.
const std::map<std::string, LoginViewMaker>& loginViewClasses() {
    // Built on the first call and shared from then on. A further login view class has to be
    // entered here under the exact, case-sensitive name its theme returns, or the lookup ends in
    // the exception.
    static const std::map<std::string, LoginViewMaker> classes{
        {"QRNPasswordLoginView", [](auto layout) { return QRNPasswordLoginView::make(std::move(layout)); }},
        {"QRNPasswordAndAnonymusLoginView",
         [](auto layout) { return QRNPasswordAndAnonymusLoginView::make(std::move(layout)); }},
        {"QRNPasscodeLoginView", [](auto layout) { return QRNPasscodeLoginView::make(std::move(layout)); }},
    };
    return classes;
}

}  // namespace

std::shared_ptr<QRNBaseCredentialsView> QRNCredentialsLoginViewFactory::createLoginViewForCurrentTheme(
    const std::shared_ptr<QRNThemeProtocol>& theme) {
    base::assertMainThread();
    if (!theme) return nullptr;
    auto name = theme->loginViewClass();
    auto found = loginViewClasses().find(name);
    if (found == loginViewClasses().end()) {
        std::string reason = base::format(
            "Login view class: %@ provided by theme: %@ does not conforms to the protocols: "
            "QRNViewWithLayout, QRNViewWithLogging, QRNKeyboardManaging",
            name, std::dynamic_pointer_cast<base::Object>(theme));
        // As the platform's assertion handler reports a failure: logged, then raised.
        std::fprintf(stderr, "*** Assertion failure in -[%s %s], %s:%d\n", className().c_str(), FailureMethod,
                     FailureFile, FailureLine);
        base::Value userInfo = base::Value::object();
        userInfo["method"] = FailureMethod;
        userInfo["object"] = description();
        userInfo["file"] = FailureFile;
        userInfo["line"] = FailureLine;
        throw base::Exception("NSInternalInconsistencyException", reason, userInfo);
    }
    // The theme is asked for its layout only once the name has been found, so a rejected name
    // never requests one.
    return found->second(theme->layoutForCredentialsLoginView());
}

}  // namespace qrn
