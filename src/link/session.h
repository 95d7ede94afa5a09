#pragma once
// The host session table of the main frame (entries 1..100) and its operations.
#include <QString>

// Creates the session object of entry n (opens no link).
void createsession(int n);
// Non-zero while entry n's link is connected.
int checkstate(int n);
// The session object's name text (window captions).
QString getname(int n);
