-- The demo's sales database: customers, products and sales, with missing
-- values, dates and amounts beyond 32 bits.
CREATE TABLE customer (id INTEGER PRIMARY KEY, name VARCHAR(40), country VARCHAR(40));
CREATE TABLE product (id INTEGER PRIMARY KEY, name VARCHAR(40), category VARCHAR(20));
CREATE TABLE sales (id INTEGER PRIMARY KEY, customer_id INTEGER, product_id INTEGER, amount DOUBLE,
                    quantity INTEGER, sold_on DATE);
INSERT INTO customer VALUES (1, 'Ada Lind', 'France'), (2, 'Bo Kouassi', 'Côte d''Ivoire'),
                            (3, 'Cy Quispe', 'Peru'), (4, 'Di Moreau', 'France');
INSERT INTO product VALUES (1, 'Green tea', 'Drinks'), (2, 'Sea salt', 'Food'), (3, 'Cargo ship', 'Freight');
INSERT INTO sales VALUES
  (1, 1, 1, 1234567.5, 3, '2024-01-02'),
  (2, 1, 2, 0.1, NULL, '2024-02-29'),
  (3, 2, 3, 3000000000, 1, NULL),
  (4, 3, 2, NULL, 1, '2023-12-31'),
  (5, 2, 1, 12, 2, '2024-03-01'),
  (6, 4, 2, 7.25, 5, '2024-03-02');
