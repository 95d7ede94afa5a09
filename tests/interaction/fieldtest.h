#pragma once
// The input fields' tests: the real Dataform (loaded), session 1 linked to a loopback
// socket that plays the host, and a data screen waiting for an answer.
#include "core/emulmain.h"
#include "interaction/inqlist.h"
#include "link/session.h"
#include "shell/dataform.h"
#include "support/loopbackhost.h"
#include "support/shellfixture.h"

#include <QListWidget>

class FieldTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        d = &dataform();
        ASSERT_TRUE(host.link());
        EMULMAIN& e = emul();
        e.keepalive = 0;
        e.guimode = 1;
        e.DATAON = true;
        e.MENUSON = false;
        e.fieldcounter = "5";
        e.lastanswered = "4";
        e.fieldpending = 1;
        e.hostversion = 11;
        e.downlinefeed = 0;
        for (EditBox* f : {d->datainput, d->dateinput, d->dashinput, d->findinput}) f->setEnabled(true);
        inquiryPanel();  // made hidden
    }
    void TearDown() override {
        sessionTable().clear();
        ShellTest::TearDown();
    }
    void showInquiry(const QStringList& lines = {}) {
        InquiryPanel p = inquiryPanel();
        p.list->clear();
        p.list->addItems(lines);
        p.panel->show();
    }

    Dataform* d = nullptr;
    LoopbackHost host;
};
