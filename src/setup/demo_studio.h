#pragma once

#include <QDate>
#include <QString>

class Store;

QString demoStudioName();

/// A believable small studio on top of a prepared store: member levels, a
/// few hundred members with birthdays and wedding dates around `today`,
/// categories, products (some stock-tracked, some with missing pictures),
/// packages, employees with permissions, suppliers, items and points
/// products; no documents. Product pictures go into `picturesFolder`.
/// Employees log in with `employeePassword`.
void addDemoStudio(Store& store, QDate today, const QString& picturesFolder = {},
                   const QString& employeePassword = {});
