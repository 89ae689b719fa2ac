#pragma once

#include "account/account_records.h"
#include "account/quillo_server.h"
#include "platform/devices/in_app_browser.h"
#include "platform/engine/component.h"
#include "platform/engine/settings.h"
#include "platform/engine/task.h"
#include "platform/ui/element.h"
#include "profile/form_rules.h"

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace ui {
class DropdownField;
class TextField;
}  // namespace ui

namespace garden {

struct UserProfileManagerSettings
{
    // The country dial-code list, a resource path under the player's assets root.
    std::string countryDataJson = "garden/countries.json";
};
GARDEN_SETTINGS(UserProfileManagerSettings, countryDataJson)

// The profile overlay: sign-in, registration, the three steps of a password reset, the signed-in
// visitor's and employee's pages and the deletion confirmation, as the direct children of
// "ProfileScreens" of its object's UI document, exactly one shown at a time. Every request goes
// to the scene's QuilloServer (looked up at each use) as a task run on this component, so no
// callback outlives it. The overlay is hidden until ShowUserProfile. Main thread only.
class UserProfileManager : public engine::Component, public UserProfileManagerSettings
{
public:
    using Settings = UserProfileManagerSettings;
    using ReadyCallback = std::function<void(CustomerRef)>;

    static constexpr int MIN_PASSWORD_LENGTH = 8;
    static constexpr float ThrobberRotationSpeed = 2.0f;  // degrees per physics step
    static constexpr const char* searchString = "Greece";

    void Start() override;
    void FixedUpdate() override;

    // Shows the screen `exceptThis` and hides every other child of "ProfileScreens"; with
    // `restoreDefaultValues` its direct text fields get their placeholders back and its markers
    // ("Invalid" + field, direct "Wrong..." children) are hidden.
    void HideAllProfileScreensExcept(std::string_view exceptThis, bool restoreDefaultValues);
    // Opens the overlay under the spinner, repeats the stored sign-in and then shows the screen
    // that fits it. Bound to a control of the scene.
    void ShowUserProfile();
    // Polls every 0.1 s until the account service's stored sign-in has finished, then hands
    // `ready` the signed-in record (or nothing). No time limit.
    engine::Task WaitInitUIWithLoggedInUserIfAny(ReadyCallback ready);
    void ShowSpinner();
    void HideSpinner();
    // Fills the signed-in pages from `ac` and shows the visitor's or the employee's; with nothing
    // only hides the spinner.
    void UseLoggedInUserDataToPopulateScreens(CustomerRef ac);
    // Parses `countryDataJson` into `countryData`; a bad list is an error line with its place and
    // leaves the previous list.
    void readCountryDataFromFile();

    // Each returns true when the field is INVALID and shows its marker ("Invalid" + name) then,
    // hides it otherwise.
    bool Email_Validate(ui::TextField* emailField);
    bool TextField_Validate(ui::TextField* textField);
    bool Phone_Validate(ui::TextField* phoneField);
    // `length` in UTF-16 code units; 0 refuses only the placeholder.
    bool Password_Validate(ui::TextField* passwordField, size_t length);

    // The booking pages, with the access token when somebody is signed in. Bound to controls.
    void ShowBookATour();
    void ShowEvents();

    std::map<std::string, std::string> _defaultTextFieldsValues;  // field name -> placeholder
    devices::BrowserOptions _inAppBrowserOptions;
    ui::ElementRef _ui;
    ui::ElementRef throbberTransform;  // "ThrobberElement", turned about the axis facing the viewer
    float currentThrobberRotation = 0;
    CountryData countryData;

private:
    using Validator = std::function<bool(ui::TextField*)>;

    void FindElements(ui::Element& root);
    ui::TextField* RegisterField(ui::Element& root, const char* name, Validator validate);
    void FillDialCodes(ui::Element& root);
    void RegisterButtons(ui::Element& root);

    // Sets the marker of the field or dropdown `name`: visible when `invalid`. Returns `invalid`.
    bool Mark(std::string_view name, bool invalid);
    std::string_view DefaultOf(const ui::TextField* field) const;
    void ClearPlaceholder(ui::TextField* field);
    // Sets the value without notification, with the look that goes with it.
    void SetFieldValue(ui::TextField* field, std::string value);
    void ShowPlaceholderLook(ui::TextField* field);
    void RestorePlaceholders(std::initializer_list<ui::TextField*> fields);
    void ResetScreen(ui::Element& screen);

    QuilloServer* Server() const;
    // After a form's check: null, with the line `failed`, when it is invalid (or without a
    // service); else the service, with the spinner shown and the line `passed`.
    QuilloServer* PassedCheck(bool invalid, const char* failed, const char* passed);
    void OpenPage(const std::string& url);
    // Opens `url` with the signed-in visitor's token; on failure opens it plain when
    // `openWithoutToken`, else nothing.
    void OpenWithToken(const std::string& url, bool openWithoutToken);
    void OpenBookingPage(const std::string& url);

    // The buttons' flows.
    void SignInButton_clicked();
    void SignInWithToken(MyToken token);
    // The completion of a sign-in: the signed-in page, or only the spinner hidden.
    QuilloServer::CustomerCallback PopulateScreens();
    void RegisterButton_clicked();
    void Register0Button_clicked();
    void ConfirmEmailButton_clicked();
    void VerifyProceedButton_clicked();
    void ContinuePasswordButton_clicked();
    void SignOut(bool clearBrowserCache);
    void DeleteProfileButton_clicked();
    void ConfirmDeleteButton_clicked();
    void BackButton_clicked();
    // Requests a token for `email` and `password`, then signs the visitor in; `refused` runs
    // instead when the token is refused.
    void SignInVisitor(std::string email, std::string password, std::function<void()> refused);

    ui::TextField *_emailSignIn = nullptr, *_passwordSignIn = nullptr, *_email = nullptr,
                  *_emailReset = nullptr, *_firstName = nullptr, *_lastName = nullptr, *_phone = nullptr,
                  *_password = nullptr, *_codeReset = nullptr, *_passwordNew = nullptr,
                  *_passwordConfirmNew = nullptr;
    ui::DropdownField* _phoneCode = nullptr;
    std::set<const ui::TextField*> _maskedFields;  // password fields, unmasked while at the placeholder
    ui::ElementRef _profileScreens, _throbber;
    ui::ElementRef _fullname, _providerFullname, _lastAppointment, _totalAppointments,
        _countPendingAppointments;
    ui::ElementRef _wrongCredentials, _wrongCode, _registerErrorMsgGroup, _registerErrorMsgLabel,
        _errorOnDelete, _errorOnDeleteMsg;
    std::map<std::string, ui::ElementRef, std::less<>> _markers;  // "Invalid" + name -> label
};

}  // namespace garden
