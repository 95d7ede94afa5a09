#pragma once
// The scripted login: answers the host's login prompts in the token worktext while
// loginstate is below 5; may send, change loginstate and shorten worktext.
#include <QByteArray>
#include <functional>

void LoginSequence();

// Tests: sees each text the login hands to senddata, with its masklog flag, before it
// is sent (one call per send).
std::function<void(const QByteArray&, bool)>& loginSendTap();
