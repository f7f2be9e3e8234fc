// A fresh core for every test of a fixture, and the audit check that ends most of them.
#pragma once

#include <gtest/gtest.h>

#include "notescore/audit.h"
#include "notescore/faults.h"

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override { notescore::ResetCore(); }
    void TearDown() override { notescore::ResetCore(); }
};

#define EXPECT_AUDIT_CLEAN() EXPECT_TRUE(notescore::LibraryLeftNothing()) << notescore::AuditReport()
