/*
 * Runs the profile overlay: sign-in, registration, password reset, the signed-in pages and account
 * deletion. Start finds the elements once, records each field's initial text as its placeholder
 * and connects the buttons; ShowUserProfile then opens the overlay on a signed-in page or the
 * sign-in screen. A button handler typically validates its fields, passes PassedCheck, which shows
 * the spinner, and starts a task on QuilloServer whose callback moves to the next screen. Fields,
 * markers and placeholders are tied together by element name, so a name in the document and its
 * string here must change together.
 */
#include "profile/user_profile_manager.h"

#include "account/quillo_config.h"
#include "platform/engine/json_file.h"
#include "platform/engine/log.h"
#include "platform/engine/player.h"
#include "platform/ui/button.h"
#include "platform/ui/dropdown_field.h"
#include "platform/ui/panel.h"
#include "platform/ui/text_element.h"
#include "platform/ui/text_field.h"
#include "platform/ui/ui_document.h"

namespace garden {
namespace {

constexpr const char* kOwner = "UserProfileManager";
// Put before a field's name, this gives the name of its marker: "EmailTF" has "InvalidEmailTF".
constexpr std::string_view kInvalid = "Invalid";
// Elements whose names start with this are messages that ResetScreen hides, such as "WrongCode".
constexpr std::string_view kWrong = "Wrong";
constexpr const char* kPlaceholderClass = "profile-placeholder";
constexpr const char* kPhoneCodeDropdown = "PhoneCodeDropdown";
// The leading space separates this from the service's message, to which it is appended.
constexpr const char* kDeleteRefused = " User can not be deleted because of the future booking.";
constexpr const char* kRegisterTokenRefused = "Something went wrong.\nPlease try again!";
constexpr const char* kTokenLinkFailed = "failed to AddJwtTokenToURLAndRefreshIfNeeded";

// Display::None takes the element out of the layout, so its neighbours close up. SetVisible, in
// contrast, keeps the space, so a marker can come and go without moving the form.
void SetShown(const ui::ElementRef& element, bool shown)
{
    if (ui::Element* e = element.get()) {
        e->style().SetDisplay(shown ? ui::Display::Flex : ui::Display::None);
    }
}

void SetVisible(ui::Element* element, bool visible)
{
    if (element) {
        element->style().SetVisibility(visible ? ui::Visibility::Visible : ui::Visibility::Hidden);
    }
}

void SetText(const ui::ElementRef& element, std::string text)
{
    // The cast gives null for a missing element as well as for one that holds no text, and both
    // are passed over.
    if (auto* label = dynamic_cast<ui::TextElement*>(element.get())) {
        label->SetText(std::move(text));
    }
}

std::string TextOf(const ui::TextField* field)
{
    return field ? field->value() : std::string();
}

// The last appointment as shown: "-" for none, else the date-time without its final ":00" (the
// seconds).
std::string AppointmentText(const std::optional<std::string>& appointment)
{
    if (!appointment || appointment->empty()) {
        return "-";
    }
    // The search runs from the end, so "2030-05-01 10:00:00" loses its last three characters and
    // becomes "2030-05-01 10:00".
    const size_t seconds = appointment->rfind(":00");
    return seconds == std::string::npos ? *appointment : appointment->substr(0, seconds);
}

devices::BrowserOptions ProfilePageOptions()
{
    devices::BrowserOptions options;
    options.insets = {0, 0, 0, 0};
    options.title = "";
    options.backButtonText = "\u2190 BACK TO MAIN MENU";
    options.textColor = "#222222";
    options.portraitLock = true;
    options.hideHistoryButtons = true;
    options.backButtonMargin = "10";
    return options;
}

}  // namespace

void UserProfileManager::Start()
{
    // Set before the early return below, because ShowBookATour and ShowEvents open pages with
    // these options even when the overlay has no document.
    _inAppBrowserOptions = ProfilePageOptions();
    ui::Element* root = ui::DocumentRoot(*this, kOwner);
    _ui = root;
    if (!root) {
        return;
    }
    // The overlay stays hidden until ShowUserProfile opens it.
    root->style().SetDisplay(ui::Display::None);
    throbberTransform = ui::FindOnScreen(*root, "ThrobberElement", kOwner);
    // Must come before FindElements, which fills the dial-code choices from this data.
    readCountryDataFromFile();
    FindElements(*root);
    RegisterButtons(*root);
    // The back gesture (Escape) closes the overlay as its back button does, while it shows.
    if (auto* panel = player().Find<ui::Panel>()) {
        // The panel keeps this function, so it checks the lifetime watch before it touches the
        // component, which may be gone by then.
        panel->SetBackAction(*root, [this, life = lifetime().Watch()] {
            if (life.expired()) {
                return false;
            }
            BackButton_clicked();
            return true;
        });
    }
}

void UserProfileManager::FindElements(ui::Element& root)
{
    _profileScreens = ui::FindOnScreen(root, "ProfileScreens", kOwner);
    _throbber = ui::FindOnScreen(root, "Throbber", kOwner);
    _fullname = ui::FindOnScreen(root, "Fullname", kOwner);
    _providerFullname = ui::FindOnScreen(root, "ProviderFullname", kOwner);
    _lastAppointment = ui::FindOnScreen(root, "LastAppointment", kOwner);
    _totalAppointments = ui::FindOnScreen(root, "TotalAppointments", kOwner);
    _countPendingAppointments = ui::FindOnScreen(root, "CountPendingAppointments", kOwner);
    _wrongCredentials = ui::FindOnScreen(root, "WrongCredentials", kOwner);
    _wrongCode = ui::FindOnScreen(root, "WrongCode", kOwner);
    _registerErrorMsgGroup = ui::FindOnScreen(root, "RegisterErrorMsgGroup", kOwner);
    _registerErrorMsgLabel = ui::FindOnScreen(root, "RegisterErrorMsgLabel", kOwner);
    _errorOnDelete = ui::FindOnScreen(root, "ErrorOnDelete", kOwner);
    _errorOnDeleteMsg = ui::FindOnScreen(root, "ErrorOnDeleteMsg", kOwner);

    // The fields in the order their defaults are recorded; the dial codes come after the names.
    auto email = [this](ui::TextField* field) { return Email_Validate(field); };
    auto text = [this](ui::TextField* field) { return TextField_Validate(field); };
    // Builds a validator with its minimum length fixed, so that fields with different minimums
    // share Password_Validate.
    auto password = [this](size_t length) {
        return [this, length](ui::TextField* field) { return Password_Validate(field, length); };
    };
    _emailSignIn = RegisterField(root, "EmailSignInTF", email);
    // This field has no validator of its own and is judged when the sign-in button is pressed.
    _passwordSignIn = RegisterField(root, "PasswordSignInTF", nullptr);
    _email = RegisterField(root, "EmailTF", email);
    _emailReset = RegisterField(root, "EmailResetTF", email);
    _firstName = RegisterField(root, "FirstNameTF", text);
    _lastName = RegisterField(root, "LastNameTF", text);
    FillDialCodes(root);
    _phone = RegisterField(root, "PhoneTF", [this](ui::TextField* field) { return Phone_Validate(field); });
    _password = RegisterField(root, "PasswordTF", password(MIN_PASSWORD_LENGTH));
    _codeReset = RegisterField(root, "CodeResetTF", password(6));
    _passwordNew = RegisterField(root, "PasswordNewTF", password(MIN_PASSWORD_LENGTH));
    // This field is compared with the new password in ContinuePasswordButton_clicked, so it has no
    // rule to run while the user types.
    _passwordConfirmNew = RegisterField(root, "PasswordConfirmTF", nullptr);
}

// Records what the other methods need to know about a field and attaches its callbacks. A null
// validator leaves out the checks on focus loss and change, but the placeholder handling still
// applies.
ui::TextField* UserProfileManager::RegisterField(ui::Element& root, const char* name, Validator validate)
{
    const std::string marker = std::string(kInvalid) + name;
    _markers[marker] = ui::FindOnScreen(root, marker, kOwner);
    auto* field = ui::FindOnScreen<ui::TextField>(root, name, kOwner);
    if (!field) {
        return nullptr;
    }
    // The text in the document at this moment becomes the placeholder, so a field must be
    // registered before anything writes to it.
    _defaultTextFieldsValues.emplace(name, field->value());
    if (field->isPasswordField()) {
        // Remembered before the call below, because ShowPlaceholderLook turns masking off for a
        // placeholder and the field itself would then no longer tell that it holds a password.
        _maskedFields.insert(field);
    }
    ShowPlaceholderLook(field);
    field->RegisterValueChangedCallback(
        [this, field](ui::ChangeEvent<std::string>&) { ShowPlaceholderLook(field); }, this);
    field->RegisterCallback<ui::FocusInEvent>([this, field](ui::FocusInEvent&) { ClearPlaceholder(field); },
                                              ui::Listen::BubbleUp, this);
    if (validate) {
        field->RegisterCallback<ui::FocusOutEvent>([field, validate](ui::FocusOutEvent&) { validate(field); },
                                                   ui::Listen::BubbleUp, this);
        field->RegisterValueChangedCallback(
            [field, validate](ui::ChangeEvent<std::string>&) { validate(field); }, this);
    }
    return field;
}

void UserProfileManager::FillDialCodes(ui::Element& root)
{
    const std::string marker = std::string(kInvalid) + kPhoneCodeDropdown;
    _markers[marker] = ui::FindOnScreen(root, marker, kOwner);
    _phoneCode = ui::FindOnScreen<ui::DropdownField>(root, kPhoneCodeDropdown, kOwner);
    if (!_phoneCode) {
        return;
    }
    auto choices = DialCodeChoices(countryData);
    // Worked out before the choices are moved away. When no choice matches this is -1, and
    // RegisterButton_clicked refuses to go on without a country.
    const int selected = DefaultChoice(choices, searchString);
    // The choices go in first, since the index refers to them.
    _phoneCode->SetChoices(std::move(choices));
    _phoneCode->SetIndex(selected);
    // A registration without a country is refused with a marker; choosing one takes it away.
    _phoneCode->RegisterValueChangedCallback(
        [this](ui::ChangeEvent<std::string>&) {
            if (_phoneCode->index() >= 0) {
                Mark(kPhoneCodeDropdown, false);
            }
        },
        this);
}

void UserProfileManager::RegisterButtons(ui::Element& root)
{
    // Handlers read the addresses when pressed, not when this table is built. The two sign-out
    // buttons differ in whether the browser's cache is cleared as well.
    const std::pair<const char*, std::function<void()>> buttons[] = {
        {"TermsButton", [this] { OpenPage(QuilloConfig::pdfjs + QuilloConfig::termspdf); }},
        {"PrivacyButton", [this] { OpenPage(QuilloConfig::pdfjs + QuilloConfig::privacypdf); }},
        {"RegisterButton", [this] { RegisterButton_clicked(); }},
        {"SignInButton", [this] { SignInButton_clicked(); }},
        {"SignOutButton", [this] { SignOut(true); }},
        {"ProviderSignOutButton", [this] { SignOut(false); }},
        {"Register0Button", [this] { Register0Button_clicked(); }},
        {"ForgotPasswordButton", [this] { HideAllProfileScreensExcept("Reset1", true); }},
        {"ConfirmEmailButton", [this] { ConfirmEmailButton_clicked(); }},
        {"VerifyProceedButton", [this] { VerifyProceedButton_clicked(); }},
        {"ContinuePasswordButton", [this] { ContinuePasswordButton_clicked(); }},
        {"MyBookings", [this] { OpenWithToken(QuilloConfig::amelia_customer_panel_url, false); }},
        {"BackButton", [this] { BackButton_clicked(); }},
        {"DeleteProfileButton", [this] { DeleteProfileButton_clicked(); }},
        {"CancelDeleteButton", [this] { HideAllProfileScreensExcept("LoggedInGroupBox", true); }},
        {"ConfirmDeleteButton", [this] { ConfirmDeleteButton_clicked(); }},
        {"ProviderPanelButton", [this] { OpenWithToken(QuilloConfig::amelia_employee_panel_url, false); }},
    };
    for (const auto& [name, handler] : buttons) {
        // A missing button is logged by the lookup and skipped, and the rest are still connected.
        if (auto* button = ui::FindOnScreen<ui::Button>(root, name, kOwner)) {
            button->clicked.Add(handler, this);
        }
    }
}

// ---- Screens and the spinner ----

void UserProfileManager::HideAllProfileScreensExcept(std::string_view exceptThis, bool restoreDefaultValues)
{
    ui::Element* screens = _profileScreens.get();
    if (!screens) {
        return;
    }
    // Goes through the direct children of the container. A name that matches none of them leaves
    // the whole container empty.
    for (ui::Element* screen : screens->Children()) {
        screen->style().SetDisplay(ui::Display::None);
        if (screen->name() == exceptThis) {
            screen->style().SetDisplay(ui::Display::Flex);
            if (restoreDefaultValues) {
                // Resets the screen being opened and leaves the others as they are, so text typed
                // in an earlier step can still be read in a later one.
                ResetScreen(*screen);
            }
        }
    }
}

// Puts the placeholders back and hides the messages of one screen. It looks at direct children, so
// a field nested deeper keeps its text.
void UserProfileManager::ResetScreen(ui::Element& screen)
{
    for (ui::Element* child : screen.Children()) {
        const std::string& name = child->name();
        if (auto* field = dynamic_cast<ui::TextField*>(child)) {
            engine::Log::Info("child TextField: " + name);
            if (auto found = _defaultTextFieldsValues.find(name); found != _defaultTextFieldsValues.end()) {
                // The value is set without notification, so the validators do not run and mark the
                // field that was just reset.
                SetFieldValue(field, found->second);
            }
            SetVisible(screen.Q(std::string(kInvalid) + name), false);
        } else if (dynamic_cast<ui::DropdownField*>(child)) {
            // Its choice stays; only the marker of a missing choice goes.
            SetVisible(screen.Q(std::string(kInvalid) + name), false);
        } else if (name.starts_with(kWrong)) {
            SetVisible(child, false);
        }
    }
}

void UserProfileManager::ShowSpinner()
{
    SetShown(_throbber, true);
}

void UserProfileManager::HideSpinner()
{
    SetShown(_throbber, false);
}

void UserProfileManager::FixedUpdate()
{
    // The angle advances while the spinner is hidden too, so it does not start over each time it
    // is shown.
    currentThrobberRotation += ThrobberRotationSpeed;
    if (ui::Element* throbber = throbberTransform.get()) {
        throbber->SetRotate(currentThrobberRotation);
    }
}

// ---- Opening and the signed-in pages ----

void UserProfileManager::ShowUserProfile()
{
    SetShown(_ui, true);
    ShowSpinner();
    QuilloServer* server = Server();
    if (!server) {
        // Without the service nobody can be signed in, so the overlay falls back to the sign-in
        // screen.
        HideAllProfileScreensExcept("SignInGroupBox", true);
        return;
    }
    // Cleared before the tasks start. Left true from an earlier opening, it would end the wait at
    // once and show the user from that time.
    server->LoadLastLoggedInUserDone = false;
    StartTask(server->LoadLastLoggedInUserToPrefs());
    ReadyCallback ready = [this](CustomerRef record) {
        if (record) {
            UseLoggedInUserDataToPopulateScreens(record);
        } else {
            HideAllProfileScreensExcept("SignInGroupBox", true);
        }
    };
    StartTask(WaitInitUIWithLoggedInUserIfAny(std::move(ready)));
}

// Waits for the stored user to load, then passes on whoever is signed in, or null. The callback is
// taken by value because the coroutine needs it after the caller has returned.
engine::Task UserProfileManager::WaitInitUIWithLoggedInUserIfAny(ReadyCallback ready)
{
    QuilloServer* server = Server();
    engine::Log::Info("InitUIWithLoggedInUserIfAny: Loading...");
    if (!server) {
        co_return;
    }
    while (!server->LoadLastLoggedInUserDone) {
        co_await engine::Wait::Seconds(0.1);
    }
    engine::Log::Info("InitUIWithLoggedInUserIfAny: DONE");
    if (ready) {
        ready(server->loggedInUser);
    }
}

// The common end of the sign-in paths. A null record stops the spinner and leaves the current
// screen in place; otherwise the labels are filled before the visitor's or the provider's page
// appears.
void UserProfileManager::UseLoggedInUserDataToPopulateScreens(CustomerRef ac)
{
    if (!ac) {
        HideSpinner();
        return;
    }
    const std::string name = ac->firstName.value_or("") + " " + ac->lastName.value_or("");
    SetText(_fullname, name);
    SetText(_providerFullname, name);
    SetText(_lastAppointment, AppointmentText(ac->lastAppointment));
    SetText(_totalAppointments, ac->totalAppointments.value_or(""));
    SetText(_countPendingAppointments, ac->countPendingAppointments.value_or(""));
    HideAllProfileScreensExcept(ac->isProvider ? "ProviderLoggedInGroupBox" : "LoggedInGroupBox", true);
}

// ---- Fields and their rules ----

void UserProfileManager::readCountryDataFromFile()
{
    const std::string path = player().AssetPath(countryDataJson);
    auto text = engine::ReadTextFile(path);
    if (!text) {
        engine::Log::Error("UserProfileManager: {}", text.error().ToString());
        return;
    }
    try {
        // The assignment happens after the whole list has parsed, so a failure keeps the previous
        // data. With an empty list there are no choices, and registration is refused for want of a
        // country.
        countryData = ParseCountryData(*text, path);
    } catch (const std::exception& e) {
        engine::Log::Error("UserProfileManager: {}", e.what());
    }
}

// Hands its argument back, so a validator can update the marker and return the verdict in one
// expression. A name without a marker changes nothing on screen.
bool UserProfileManager::Mark(std::string_view name, bool invalid)
{
    if (auto found = _markers.find(std::string(kInvalid) + std::string(name)); found != _markers.end()) {
        SetVisible(found->second.get(), invalid);
    }
    return invalid;
}

// The view points into the stored string, so it is copied before it is written to a field. An
// unregistered field gives an empty view.
std::string_view UserProfileManager::DefaultOf(const ui::TextField* field) const
{
    auto found = _defaultTextFieldsValues.find(field->name());
    return found == _defaultTextFieldsValues.end() ? std::string_view() : std::string_view(found->second);
}

// Returns true for an invalid text, like the rules it calls. A missing field gives false, because
// the expression stops before the rule; the other validators do the same.
bool UserProfileManager::Email_Validate(ui::TextField* emailField)
{
    return emailField && Mark(emailField->name(), EmailInvalid(emailField->value(), DefaultOf(emailField)));
}

bool UserProfileManager::TextField_Validate(ui::TextField* textField)
{
    return textField && Mark(textField->name(), TextInvalid(textField->value(), DefaultOf(textField)));
}

bool UserProfileManager::Phone_Validate(ui::TextField* phoneField)
{
    return phoneField && Mark(phoneField->name(), PhoneInvalid(phoneField->value()));
}

bool UserProfileManager::Password_Validate(ui::TextField* passwordField, size_t length)
{
    return passwordField && Mark(passwordField->name(),
                                 PasswordInvalid(passwordField->value(), DefaultOf(passwordField), length));
}

void UserProfileManager::ClearPlaceholder(ui::TextField* field)
{
    // Text that the user typed differs from the placeholder and is kept when the field gets the
    // focus again.
    if (field->value() != DefaultOf(field)) {
        return;
    }
    SetFieldValue(field, "");
    // This field has no validator to take its marker away, so that happens here, along with the
    // placeholder.
    if (field == _passwordConfirmNew) {
        Mark(field->name(), false);
    }
}

void UserProfileManager::SetFieldValue(ui::TextField* field, std::string value)
{
    // Going round the change callbacks keeps the validators quiet, but also skips the one that
    // updates the look, which is why the next line does it by hand.
    field->SetValueWithoutNotify(std::move(value));
    ShowPlaceholderLook(field);
}

// A placeholder reads as a hint: dimmed, and a password field's one is not masked.
void UserProfileManager::ShowPlaceholderLook(ui::TextField* field)
{
    const bool placeholder = field->value() == DefaultOf(field);
    field->EnableClass(kPlaceholderClass, placeholder);
    // Masking follows the text: the hint is readable, and the first typed character, which makes
    // the value differ, turns masking on.
    if (_maskedFields.count(field)) {
        field->SetPasswordField(!placeholder);
    }
}

void UserProfileManager::RestorePlaceholders(std::initializer_list<ui::TextField*> fields)
{
    for (ui::TextField* field : fields) {
        if (field) {
            SetFieldValue(field, std::string(DefaultOf(field)));
        }
    }
}

// ---- The account service and the browser ----

QuilloServer* UserProfileManager::Server() const
{
    // Looked up on each call instead of being kept, so a callback that runs much later does not
    // hold an old pointer.
    auto* server = FindObjectOfType<QuilloServer>();
    if (!server) {
        engine::Log::Error("UserProfileManager: the scene has no QuilloServer");
    }
    return server;
}

// The gate in front of a request: null means stop, either because a check failed or because there
// is no service. The spinner starts here, so the caller's callback has to end it or change the
// screen. The arguments are evaluated first, so the markers are already up to date.
QuilloServer* UserProfileManager::PassedCheck(bool invalid, const char* failed, const char* passed)
{
    if (invalid) {
        engine::Log::Error(failed);
        return nullptr;
    }
    QuilloServer* server = Server();
    if (server) {
        ShowSpinner();
        engine::Log::Info(passed);
    }
    return server;
}

void UserProfileManager::OpenPage(const std::string& url)
{
    if (auto* browser = player().Find<devices::InAppBrowser>()) {
        browser->Open(url, _inAppBrowserOptions);
    } else {
        // The address may carry a sign-in token, which must not reach the log.
        engine::Log::Error("UserProfileManager: no in-app browser to open {}", devices::WithoutToken(url));
    }
}

void UserProfileManager::OpenWithToken(const std::string& url, bool openWithoutToken)
{
    QuilloServer* server = Server();
    if (!server) {
        return;
    }
    // When no token can be had, openWithoutToken decides between the plain page and nothing. The
    // customer and employee panels pass false; the booking pages pass true, since they also open
    // for visitors who are not signed in.
    QuilloServer::TextCallback opened = [this, url, openWithoutToken](std::string address, bool ok) {
        if (ok) {
            OpenPage(address);
            return;
        }
        engine::Log::Info(kTokenLinkFailed);
        if (openWithoutToken) {
            OpenPage(url);
        }
    };
    StartTask(server->AddJwtTokenToURLAndRefreshIfNeeded(url, server->loggedInUser, std::move(opened)));
}

void UserProfileManager::OpenBookingPage(const std::string& url)
{
    QuilloServer* server = Server();
    // Without a service or a signed-in user the page opens as it is, so the tours and events stay
    // reachable.
    if (server && server->loggedInUser) {
        OpenWithToken(url, true);
    } else {
        OpenPage(url);
    }
}

void UserProfileManager::ShowBookATour()
{
    OpenBookingPage(QuilloConfig::amelia_tours);
}

void UserProfileManager::ShowEvents()
{
    OpenBookingPage(QuilloConfig::amelia_events);
}

// ---- Sign-in ----

void UserProfileManager::SignInButton_clicked()
{
    // Both checks run before their results are combined, so two bad fields show two markers at
    // once.
    const bool emailInvalid = Email_Validate(_emailSignIn);
    // No length is below 0, so this leaves just the comparison with the placeholder.
    const bool passwordInvalid = Password_Validate(_passwordSignIn, 0);
    QuilloServer* server =
        PassedCheck(emailInvalid || passwordInvalid, "check failed", "SignInButton check passed");
    if (!server) {
        return;
    }
    QuilloServer::TokenCallback tokened = [this](MyToken token, bool ok) {
        // Also hides the message of an earlier failed attempt when this one succeeds.
        SetVisible(_wrongCredentials.get(), !ok);
        if (!ok) {
            HideSpinner();
            return;
        }
        SignInWithToken(std::move(token));
    };
    StartTask(server->RequestJwtToken(TextOf(_emailSignIn), TextOf(_passwordSignIn), std::move(tokened)));
}

QuilloServer::CustomerCallback UserProfileManager::PopulateScreens()
{
    return [this](CustomerRef record) { UseLoggedInUserDataToPopulateScreens(std::move(record)); };
}

// A visitor first; when no booking customer has the e-mail, an employee.
void UserProfileManager::SignInWithToken(MyToken token)
{
    QuilloServer* server = Server();
    if (!server) {
        HideSpinner();
        return;
    }
    std::string email = TextOf(_emailSignIn);
    std::string password = TextOf(_passwordSignIn);
    // Takes its own copies of the texts, because the fields may change while the request runs and
    // the locals are moved away in the last line. A null record leads to the employee attempt with
    // the same token.
    QuilloServer::CustomerCallback signedIn = [this, email, password, token](CustomerRef record) {
        if (record) {
            UseLoggedInUserDataToPopulateScreens(record);
            return;
        }
        QuilloServer* server = Server();
        if (!server) {
            HideSpinner();
            return;
        }
        StartTask(server->SignInEmployee(email, password, token, PopulateScreens()));
    };
    StartTask(server->SignIn(std::move(email), std::move(password), token, std::move(signedIn)));
}

// Signs in with texts given by the caller, after a registration or a password reset. refused runs
// when there is no service or no token; a failed sign-in after that goes to PopulateScreens with
// its null record. No employee attempt follows.
void UserProfileManager::SignInVisitor(std::string email, std::string password, std::function<void()> refused)
{
    QuilloServer* server = Server();
    if (!server) {
        refused();
        return;
    }
    QuilloServer::TokenCallback tokened = [this, email, password, refused](MyToken token, bool ok) {
        QuilloServer* server = ok ? Server() : nullptr;
        if (!server) {
            refused();
            return;
        }
        StartTask(server->SignIn(email, password, token, PopulateScreens()));
    };
    StartTask(server->RequestJwtToken(email, password, std::move(tokened)));
}

// ---- Registration ----

void UserProfileManager::Register0Button_clicked()
{
    HideAllProfileScreensExcept("RegisterGroupBox", true);
    // The sign-in fields are not on the screen that was just opened, so they are named here to
    // drop what was typed in them.
    RestorePlaceholders({_firstName, _lastName, _phone, _emailSignIn, _passwordSignIn});
}

void UserProfileManager::RegisterButton_clicked()
{
    bool invalid = Email_Validate(_email);
    // The validator stands on the left of ||, so it runs even when an earlier field was invalid.
    // The other way round, one bad field would keep the later markers from being updated.
    invalid = TextField_Validate(_firstName) || invalid;
    invalid = TextField_Validate(_lastName) || invalid;
    invalid = Phone_Validate(_phone) || invalid;
    invalid = Password_Validate(_password, MIN_PASSWORD_LENGTH) || invalid;
    // A customer is never sent without the country of the dial code.
    const int selected = _phoneCode ? _phoneCode->index() : -1;
    // The upper bound matters because the index is used on countryData below, not on the list of
    // choices.
    const bool noCountry = selected < 0 || static_cast<size_t>(selected) >= countryData.countries.size();
    invalid = Mark(kPhoneCodeDropdown, noCountry) || invalid;
    QuilloServer* server = PassedCheck(invalid, "check failed", "RegisterButton check passed");
    if (!server) {
        return;
    }
    // PassedCheck returned a service, so noCountry was false and the index is in range.
    const Country& country = countryData.countries[static_cast<size_t>(selected)];
    // Shared with the callback below, which signs in with the same e-mail and password once the
    // account exists.
    auto customer = std::make_shared<AmeliaCustomer>();
    customer->firstName = TextOf(_firstName);
    customer->lastName = TextOf(_lastName);
    customer->countryPhoneIso = country.code;
    // The dial code goes in front unchanged: "+47" and "12345678" give "+4712345678".
    customer->phone = country.dial_code + TextOf(_phone);
    customer->password = TextOf(_password);
    customer->email = TextOf(_email);

    // Captured by value in the callbacks, which run after this method has returned.
    auto showError = [this](std::string message) {
        HideSpinner();
        SetVisible(_registerErrorMsgGroup.get(), true);
        SetText(_registerErrorMsgLabel, std::move(message));
    };
    QuilloServer::TextCallback registered = [this, customer, showError](std::string message, bool ok) {
        if (!ok) {
            showError(std::move(message));
            return;
        }
        SignInVisitor(customer->email.value_or(""), customer->password.value_or(""),
                      [showError] { showError(kRegisterTokenRefused); });
    };
    StartTask(server->RegisterWordpressUser(customer, std::move(registered)));
}

// ---- Password reset ----

void UserProfileManager::ConfirmEmailButton_clicked()
{
    QuilloServer* server =
        PassedCheck(Email_Validate(_emailReset), "check email reset failed", "check email reset passed");
    if (!server) {
        return;
    }
    // Whatever the site answers, the code step follows: an unknown address is not told apart.
    QuilloServer::OkCallback sent = [this](bool) {
        HideSpinner();
        HideAllProfileScreensExcept("Reset2", true);
    };
    StartTask(server->ResetPassword(TextOf(_emailReset), std::move(sent)));
}

void UserProfileManager::VerifyProceedButton_clicked()
{
    // The minimum of 6 is also given to the field's validator in FindElements, and the two have to
    // stay equal.
    QuilloServer* server =
        PassedCheck(Password_Validate(_codeReset, 6), "check code reset failed", "check code reset passed");
    if (!server) {
        return;
    }
    QuilloServer::OkCallback checked = [this](bool accepted) {
        HideSpinner();
        SetVisible(_wrongCode.get(), !accepted);
        if (accepted) {
            HideAllProfileScreensExcept("Reset3", true);
        }
    };
    // The address is read again from the first step's field, and SetPassword later reads the code
    // the same way, so neither may be reset between the steps.
    StartTask(server->ValidateCode(TextOf(_emailReset), TextOf(_codeReset), std::move(checked)));
}

void UserProfileManager::ContinuePasswordButton_clicked()
{
    // Called before the comparison, so that the new password's own marker is right even when a
    // mismatch ends the method.
    const bool invalid = Password_Validate(_passwordNew, MIN_PASSWORD_LENGTH);
    if (TextOf(_passwordNew) != TextOf(_passwordConfirmNew)) {
        Mark("PasswordConfirmTF", true);
        return;
    }
    QuilloServer* server = PassedCheck(invalid, "check code reset failed", "check new password set passed");
    if (!server) {
        return;
    }
    // The answer is not looked at: signing in with the new password shows whether it was accepted.
    // Without a token, the spinner stops and this screen stays.
    QuilloServer::OkCallback set = [this](bool) {
        SignInVisitor(TextOf(_emailReset), TextOf(_passwordNew), [this] { HideSpinner(); });
    };
    StartTask(
        server->SetPassword(TextOf(_emailReset), TextOf(_codeReset), TextOf(_passwordNew), std::move(set)));
}

// ---- Sign-out, deletion, back ----

void UserProfileManager::SignOut(bool clearBrowserCache)
{
    // The screen changes first, so the user sees the sign-in page even when there is no service to
    // sign out from.
    HideAllProfileScreensExcept("SignInGroupBox", true);
    RestorePlaceholders({_emailSignIn, _passwordSignIn});
    if (QuilloServer* server = Server()) {
        server->SignOut();
    }
    if (!clearBrowserCache) {
        return;
    }
    if (auto* browser = player().Find<devices::InAppBrowser>()) {
        browser->ClearCache();
    } else {
        engine::Log::Error("UserProfileManager: no in-app browser to clear");
    }
}

void UserProfileManager::DeleteProfileButton_clicked()
{
    // ResetScreen would not hide this message, since its name does not start with "Wrong".
    SetShown(_errorOnDelete, false);
    HideAllProfileScreensExcept("DeleteProfile", true);
}

void UserProfileManager::ConfirmDeleteButton_clicked()
{
    QuilloServer* server = Server();
    if (!server) {
        return;
    }
    // Nobody to delete (signed out meanwhile): the sign-in screen, and nothing is sent.
    if (!server->loggedInUser) {
        engine::Log::Error("UserProfileManager: nobody is signed in to delete");
        HideAllProfileScreensExcept("SignInGroupBox", true);
        return;
    }
    // Shown after the checks above, because their early returns have no callback to stop it.
    ShowSpinner();
    QuilloServer::TextCallback deleted = [this](std::string message, bool ok) {
        HideSpinner();
        SetShown(_errorOnDelete, !ok);
        // The text is set on success too, but its group was hidden by the line before.
        SetText(_errorOnDeleteMsg, message + kDeleteRefused);
        if (ok) {
            if (QuilloServer* server = Server()) {
                // The deleted user must not stay signed in, or the next opening could show the
                // account again.
                server->SignOut();
            }
            HideAllProfileScreensExcept("SignInGroupBox", true);
        }
    };
    StartTask(server->DeleteAmeliaUser(server->loggedInUser, std::move(deleted)));
}

void UserProfileManager::BackButton_clicked()
{
    // Hides the overlay and nothing more: running requests continue, and ShowUserProfile chooses
    // the screen afresh next time.
    SetShown(_ui, false);
}

}  // namespace garden
